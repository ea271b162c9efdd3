#include "RunRecord.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

// The entry `name` in `folder` (the folder itself when `name` is null),
// not following a link; false when it is gone.
bool Stat(int folder, const char* name, struct stat* st) {
  if (name == nullptr) return ::fstat(folder, st) == 0;
  return ::fstatat(folder, name, st, AT_SYMLINK_NOFOLLOW) == 0;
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
      break;
    case Kind::kRemoved:
      fRemoved.fetch_add(1, std::memory_order_relaxed);
      break;
    case Kind::kNotRemoved:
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
