/*
 * Keeps one process-wide table, guarded by one mutex, of what became of files directly inside the
 * settings folder, keyed by that folder's device and inode plus the leaf name. Nothing matches
 * until NoteSettingsFolder has given the folder's identity. Leaves noted on opening act as a
 * filter for removals: one that passes it, in the right folder, is stored as kRemoved for a later
 * Remembered to find.
 */
#include "storage/SettingsFiles.h"

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <set>
#include <mutex>
#include <tuple>

namespace BPrivate {

namespace {

struct Memory {
  std::mutex lock;
  bool folderKnown = false;
  dev_t device = 0;
  ino_t folder = 0;
  std::map<std::tuple<dev_t, ino_t, std::string>, SettingsMemory> files;
  // The leaves of the settings files opened, for removals to look at.
  std::set<std::string> leaves;
};

// Whether any settings file was opened: until then a removal costs one
// load here.
std::atomic<bool> gAnyLeaf{false};

Memory& TheMemory() {
  static Memory* memory = new Memory;  // a window may write at exit
  return *memory;
}

}  // namespace

void NoteSettingsFolder(dev_t device, ino_t folder) {
  Memory& memory = TheMemory();
  std::lock_guard<std::mutex> hold(memory.lock);
  memory.folderKnown = true;
  memory.device = device;
  memory.folder = folder;
}

std::optional<SettingsFile> SettingsFileAt(const char* path) {
  if (path == nullptr) return std::nullopt;
  const std::string text = path;
  // "/a/b" gives folder "/a" and leaf "b", "/b" gives "/", and a bare "b" gives "."; "a/" ends in
  // an empty leaf and is turned down below.
  const size_t slash = text.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : text.substr(0, slash);
  std::string leaf = slash == std::string::npos ? text : text.substr(slash + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") return std::nullopt;
  struct stat st;
  // stat follows links, so a folder reached through a symlink or another spelling still compares
  // equal by device and inode.
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  Memory& memory = TheMemory();
  std::lock_guard<std::mutex> hold(memory.lock);
  if (!memory.folderKnown || st.st_dev != memory.device ||
      st.st_ino != memory.folder)
    return std::nullopt;
  return SettingsFile{st.st_dev, st.st_ino, std::move(leaf)};
}

SettingsMemory Remembered(const SettingsFile& file) {
  Memory& memory = TheMemory();
  std::lock_guard<std::mutex> hold(memory.lock);
  auto found = memory.files.find({file.device, file.folder, file.leaf});
  return found != memory.files.end() ? found->second : SettingsMemory::kUnknown;
}

void Remember(const SettingsFile& file, SettingsMemory what) {
  Memory& memory = TheMemory();
  std::lock_guard<std::mutex> hold(memory.lock);
  // A new key starts at kUnknown, the enumerator with value 0, so its first note is taken.
  SettingsMemory& slot = memory.files[{file.device, file.folder, file.leaf}];
  // Kept stays kept: what could not be read once is not written later.
  if (slot != SettingsMemory::kKept) slot = what;
}

void NoteSettingsLeaf(const std::string& leaf) {
  Memory& memory = TheMemory();
  std::lock_guard<std::mutex> hold(memory.lock);
  memory.leaves.insert(leaf);
  // Nothing clears the flag, so from here on each removal also takes the lock.
  gAnyLeaf.store(true, std::memory_order_release);
}

void NoteRemovedIfSettings(int folder, const char* name) {
  if (!gAnyLeaf.load(std::memory_order_acquire)) return;
  Memory& memory = TheMemory();
  {
    std::lock_guard<std::mutex> hold(memory.lock);
    if (!memory.folderKnown || memory.leaves.count(name) == 0) return;
  }
  struct stat st;
  if (::fstat(folder, &st) != 0) return;
  // The lock was let go for fstat, so another folder may have been noted meanwhile; the identity
  // is compared only under the lock.
  std::lock_guard<std::mutex> hold(memory.lock);
  if (st.st_dev != memory.device || st.st_ino != memory.folder) return;
  SettingsMemory& slot = memory.files[{st.st_dev, st.st_ino, name}];
  if (slot != SettingsMemory::kKept) slot = SettingsMemory::kRemoved;
}

}  // namespace BPrivate
