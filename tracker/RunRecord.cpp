#include "RunRecord.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>

namespace {

// The entry `name` in `folder` (the folder itself when `name` is null),
// not following a link; false when it is gone.
bool Stat(int folder, const char* name, struct stat* st) {
  if (name == nullptr) return ::fstat(folder, st) == 0;
  return ::fstatat(folder, name, st, AT_SYMLINK_NOFOLLOW) == 0;
}

void Hold(const std::string& fifo) {
  const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char byte;
  // A stop signal taken meanwhile interrupts the read: wait on.
  while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(fd);
}

std::string PlaceOf(int folder, const char* name) {
  std::string place = BPrivate::FolderPlace(folder);
  if (place.empty() || name == nullptr) return place;
  return place == "/" ? place + name : place + "/" + name;
}

}  // namespace

void RunRecord::Install() {
  BPrivate::SetStorageObserver(this);
  BPrivate::SetDisplayObserver(this);
}

void RunRecord::Follow(const std::vector<entry_ref>& selected) {
  std::lock_guard<std::mutex> hold(fLock);
  for (const entry_ref& ref : selected) {
    fFollowedByName.emplace(ref.name != nullptr ? ref.name : "",
                            fFollowed.size());
    fFollowed.push_back({ref.device, ref.directory,
                         ref.name != nullptr ? ref.name : ""});
  }
}

int64 RunRecord::WentInside(size_t index) const {
  std::lock_guard<std::mutex> hold(fLock);
  if (index >= fFollowed.size()) return 0;
  // The entry the walk was in when it ended holds what went since.
  int64 went = fFollowed[index].went;
  if (index == fNextFollowed) went += fWentSinceBoundary.load();
  return went;
}

void RunRecord::Boundary(const BPrivate::StorageEvent& event) {
  if (event.name == nullptr) return;
  // Most events name no followed entry: the names, fixed since Follow,
  // are looked up before anything is locked.
  auto [from, to] = fFollowedByName.equal_range(event.name);
  if (from == to) return;
  std::lock_guard<std::mutex> hold(fLock);
  // Only the followed entry the walk is in; one nested in another
  // selected folder is met inside it and does not end that one's count.
  size_t found = fFollowed.size();
  for (auto it = from; it != to; ++it)
    if (it->second >= fNextFollowed && it->second < found) found = it->second;
  if (found == fFollowed.size()) return;
  struct stat folder;
  if (::fstat(event.folder, &folder) != 0 ||
      folder.st_dev != fFollowed[found].device ||
      folder.st_ino != fFollowed[found].directory)
    return;
  fFollowed[found].went = fWentSinceBoundary.exchange(0);
  fNextFollowed = found + 1;
  // Its own removal, told next, is not inside it.
  fBoundaryName.store(event.name);
}

const RunRecord::Note* RunRecord::Keep(const Node& node, Note note) {
  auto found = fNotes.find(node);
  if (found != fNotes.end()) return &found->second;
  if (fNotes.size() >= kMostNoted) return nullptr;
  return &fNotes.emplace(node, std::move(note)).first->second;
}

std::shared_ptr<const std::string> RunRecord::Place(std::string place) {
  if (place.empty() || fPlaceBytes + place.size() > kMostPlaceBytes)
    return nullptr;
  fPlaceBytes += place.size();
  return std::make_shared<const std::string>(std::move(place));
}

void RunRecord::Failed(const BPrivate::StorageEvent& event, bool removal) {
  const int folder = event.folder;
  const char* name = event.name;
  struct stat st;
  // Gone after all (removed meanwhile): nothing stayed.
  if (!Stat(folder, name, &st)) return;
  // Only a folder keeps what is inside it when it cannot be opened.
  if (!removal && name != nullptr && !S_ISDIR(st.st_mode)) return;
  const Node node{st.st_dev, st.st_ino};
  struct stat above;
  const bool hasAbove = removal && ::fstat(folder, &above) == 0;

  std::lock_guard<std::mutex> hold(fLock);
  // A folder that is not empty stayed for what stayed inside it, noted on
  // it before; the failure is its own only when nothing is.
  const Note* note;
  if (auto found = fNotes.find(node); found != fNotes.end()) {
    note = &found->second;
  } else {
    note = Keep(node, {event.cause, event.error, Place(PlaceOf(folder, name)),
                       node, removal ? Step::kRemove : Step::kRead});
  }
  if (hasAbove && note != nullptr)
    Keep({above.st_dev, above.st_ino}, *note);
}

void RunRecord::Observe(const BPrivate::StorageEvent& event) {
  using Kind = BPrivate::StorageEvent::Kind;
  switch (event.kind) {
    case Kind::kRemoving:
      fTried.fetch_add(1, std::memory_order_relaxed);
      Boundary(event);
      break;
    case Kind::kRemoved: {
      const int64 removed = fRemoved.fetch_add(1, std::memory_order_relaxed) + 1;
      if (fBoundaryName.exchange(nullptr) != event.name)
        fWentSinceBoundary.fetch_add(1, std::memory_order_relaxed);
      if (removed == fHoldAfter) Hold(fHoldFifo);
      break;
    }
    case Kind::kNotRemoved:
      fBoundaryName.store(nullptr);
      // A stopped walk tries no removal: its entries end here.
      if (event.cause == BPrivate::StorageEvent::Cause::kStopped)
        Boundary(event);
      Failed(event, true);
      break;
    case Kind::kNotOpened:
    case Kind::kNotRead:
      Failed(event, false);
      break;
    case Kind::kRefNotResolved: {
      const entry_ref& ref = *event.ref;
      std::lock_guard<std::mutex> hold(fLock);
      if (fUnreachable.size() < kMostNoted)
        fUnreachable.emplace(
            std::make_tuple(ref.device, ref.directory,
                            std::string(ref.name != nullptr ? ref.name : "")),
            event.error);
      break;
    }
  }
}

void RunRecord::AlertAnswered(const BPrivate::AlertAnswer& answer) {
  // An alert with one button tells; one with a choice asks, and its last
  // button, the default, is the one that goes ahead.
  if (answer.buttons < 2) return;
  std::lock_guard<std::mutex> hold(fLock);
  if (answer.display == BPrivate::DisplayKind::kNone)
    fQuestion = Question::kNobodyToAsk;
  else if (answer.answer == answer.buttons - 1)
    fQuestion = Question::kConfirmed;
  else
    fQuestion = Question::kDeclined;
}

RunRecord::Reason RunRecord::WhyStayed(dev_t device, ino_t node) const {
  std::lock_guard<std::mutex> hold(fLock);
  auto found = fNotes.find({device, node});
  if (found == fNotes.end()) return {};
  const Note& note = found->second;
  return {true, note.cause, note.error,
          note.blocker != nullptr ? *note.blocker : std::string(),
          note.from == Node{device, node}, note.step};
}

RunRecord::Reason RunRecord::WhyUnreachable(const entry_ref& ref) const {
  std::lock_guard<std::mutex> hold(fLock);
  auto found = fUnreachable.find(
      {ref.device, ref.directory, ref.name != nullptr ? ref.name : ""});
  if (found == fUnreachable.end()) return {};
  RunRecord::Reason why;
  why.known = true;
  why.error = found->second;
  why.own = true;
  return why;
}

RunRecord::Question RunRecord::LastQuestion() const {
  std::lock_guard<std::mutex> hold(fLock);
  return fQuestion;
}
