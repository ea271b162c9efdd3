/*
 * Keeps one shared O_PATH descriptor for each folder that refs hold. For identifies the folder by
 * device and node, looks it up in a process-wide registry under a lock, and opens a descriptor
 * only when no live anchor is there. Attach hands the anchor to a ref; when the last holder lets
 * go, the destructor clears the registry entry.
 */
#include "storage/FolderAnchor.h"

#include <Entry.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <utility>

namespace BPrivate {

namespace {

// The live anchors by folder; an entry goes when its anchor does.
struct Registry {
  std::mutex lock;
  // Weak, since a shared pointer here would keep each descriptor open for good.
  std::map<std::pair<dev_t, ino_t>, std::weak_ptr<const FolderAnchor>> anchors;
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // used until the very end
  return *registry;
}

}  // namespace

FolderAnchor::FolderAnchor(UniqueFd fd, dev_t device, ino_t node)
    : fFd(std::move(fd)), fDevice(device), fNode(node) {}

// Takes the registry lock, so the last reference must not be dropped while holding it. The
// descriptor closes after this body, so the node number cannot be reused before the entry is gone.
FolderAnchor::~FolderAnchor() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  auto found = registry.anchors.find({fDevice, fNode});
  // A newer anchor for the same folder may have taken the slot already.
  if (found != registry.anchors.end() && found->second.expired())
    registry.anchors.erase(found);
}

std::shared_ptr<const FolderAnchor> FolderAnchor::For(int folder) {
  struct stat st;
  if (::fstat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  auto& slot = registry.anchors[{st.st_dev, st.st_ino}];
  if (auto existing = slot.lock()) return existing;
  UniqueFd fd(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsValid()) return nullptr;
  auto made = std::make_shared<const FolderAnchor>(std::move(fd), st.st_dev,
                                                   st.st_ino);
  slot = made;
  return made;
}

const std::shared_ptr<const FolderAnchor>& FolderAnchor::Of(const entry_ref& ref) {
  return ref.fAnchor;
}

void FolderAnchor::Attach(entry_ref* ref,
                          std::shared_ptr<const FolderAnchor> anchor) {
  ref->fAnchor = std::move(anchor);
}

}  // namespace BPrivate
