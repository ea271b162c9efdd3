#include "storage/RemovalRecord.h"

#include <Entry.h>
#include <RunRecord.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <unordered_map>

namespace BPrivate {
namespace {

struct Node {
  dev_t device;
  ino_t node;
  bool operator==(const Node&) const = default;
};

struct NodeHash {
  size_t operator()(const Node& n) const {
    return std::hash<ino_t>()(n.node) * 31 + std::hash<dev_t>()(n.device);
  }
};

// A few megabytes at most, however much of a huge tree stays.
constexpr size_t kMostNoted = size_t{1} << 16;

struct Record {
  std::mutex lock;
  std::unordered_map<Node, int, NodeHash> reasons;
  std::atomic<int64> tried{0};

  // Notes `error` for `node` unless it has a reason already; gives the
  // reason it has now (0 when the record is full).
  int Note(const Node& node, int error) {
    auto found = reasons.find(node);
    if (found != reasons.end()) return found->second;
    if (reasons.size() >= kMostNoted) return 0;
    reasons.emplace(node, error);
    return error;
  }
};

Record& TheRecord() {
  static Record* const record = new Record;  // lives to the very end
  return *record;
}

// The entry `name` in `dir`, not following a link; false when it is gone.
bool NodeOf(int dir, const char* name, Node* node, bool* folder = nullptr) {
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  *node = {st.st_dev, st.st_ino};
  if (folder != nullptr) *folder = S_ISDIR(st.st_mode);
  return true;
}

bool NodeOf(const DirectoryHandle& folder, Node* node) {
  return folder.GetNode(&node->device, &node->node) == B_OK;
}

}  // namespace

void NoteRemovalFailure(const DirectoryHandle& parent, const char* name,
                        int error) {
  Node node;
  // Gone after all (removed meanwhile): nothing stayed.
  if (!NodeOf(parent.Fd(), name, &node)) return;
  Node above;
  const bool hasAbove = NodeOf(parent, &above);
  Record& record = TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  // A folder that is not empty stayed for what stayed inside it, noted
  // on it before; with nothing noted, "not empty" is the reason.
  int reason = record.Note(node, error);
  if (reason == 0) reason = error;
  if (hasAbove) record.Note(above, reason);
}

void NoteOpenFailure(const DirectoryHandle& parent, const char* name,
                     int error) {
  Node node;
  bool folder;
  if (!NodeOf(parent.Fd(), name, &node, &folder) || !folder) return;
  Record& record = TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.Note(node, error);
}

void NoteReadFailure(const DirectoryHandle& folder, int error) {
  Node node;
  if (!NodeOf(folder, &node)) return;
  Record& record = TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.Note(node, error);
}

void NoteRemovalTried() {
  TheRecord().tried.fetch_add(1, std::memory_order_relaxed);
}

void ForgetRemovalFailures() {
  Record& record = TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  record.reasons.clear();
}

}  // namespace BPrivate

int64 count_removals_tried() {
  return BPrivate::TheRecord().tried.load(std::memory_order_relaxed);
}

int removal_failure_errno(const BEntry& entry) {
  struct stat st;
  if (entry.GetStat(&st) != B_OK) return 0;
  BPrivate::Record& record = BPrivate::TheRecord();
  std::lock_guard<std::mutex> hold(record.lock);
  auto found = record.reasons.find({st.st_dev, st.st_ino});
  return found != record.reasons.end() ? found->second : 0;
}
