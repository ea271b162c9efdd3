// RunRecord: what the host learns of a run from the kits' hooks, since
// the add-on reports nothing: how the question was answered, how many
// removals were tried, and why an entry that stayed is still there.
//
// Why an entry stayed is the first failure that kept something beneath
// it. Failures are noted by device and node, so it does not matter how an
// entry was reached. A failure is noted on the entry that stayed and,
// when it came from a removal, on the folder holding it, which therefore
// cannot go either; when that folder's own removal then fails, it stayed
// for what is noted on it, and so on up: the reason climbs the tree as
// far as the walk's removals fail, carrying the place of the entry it
// came from. Only the first reason of an entry is kept.
//
// Memory is bounded whatever the tree: past kMostNoted entries nothing
// new is noted (their folders then stay "not empty"), and the places of
// the entries that blocked are kept up to kMostPlaceBytes in all.
#pragma once

#include "display/DisplayObserver.h"
#include "storage/StorageObserver.h"

#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

class RunRecord final : public BPrivate::StorageObserver,
                        public BPrivate::DisplayObserver {
 public:
  static constexpr size_t kMostNoted = size_t{1} << 16;
  static constexpr size_t kMostPlaceBytes = size_t{4} << 20;

  // What failed on the entry that blocked.
  enum class Step { kRemove, kRead };
  using Cause = BPrivate::StorageEvent::Cause;

  // Why an entry stayed.
  struct Reason {
    bool known = false;  // false when no failure is known
    Cause cause = Cause::kSystem;
    int error = 0;  // the failed call's errno, for Cause::kSystem
    // Where the entry that failed is (empty when not known); `own` when
    // that is the entry asked about itself.
    std::string blocker;
    bool own = false;
    Step step = Step::kRemove;
  };

  // How the last question (an alert with a choice) went.
  enum class Question { kNotAsked, kNobodyToAsk, kDeclined, kConfirmed };

  // Installs the record in both hooks, for the rest of the process.
  void Install();

  // The selected entries, in the order the add-on walks them, so that
  // what goes is counted for each: the walk finishes one selected entry,
  // its own removal last, before it starts the next. Before any event.
  void Follow(const std::vector<entry_ref>& selected);
  // Entries that went inside the `index`th followed entry (the entry
  // itself not counted).
  int64 WentInside(size_t index) const;

  // For tests that must change the world while a removal is under way:
  // once `removals` entries went, the thread that removes them opens the
  // FIFO `fifo` and waits there for a byte (or its end). The test knows
  // it is held when its own open for writing succeeds; everything else
  // of the run (its windows, its signals) goes on meanwhile.
  void HoldAfter(int64 removals, std::string fifo) {
    fHoldAfter = removals;
    fHoldFifo = std::move(fifo);
  }

  Reason WhyStayed(dev_t device, ino_t node) const;
  // Why the folder of `ref`'s entry could not be opened (not known: no
  // failure); `own` is set, as the entry itself was never reached.
  Reason WhyUnreachable(const entry_ref& ref) const;
  int64 RemovalsTried() const { return fTried.load(); }
  // How many entries the run removed.
  int64 Removed() const { return fRemoved.load(); }
  Question LastQuestion() const;

  void Observe(const BPrivate::StorageEvent& event) override;
  void AlertAnswered(const BPrivate::AlertAnswer& answer) override;

 private:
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
  struct Note {
    Cause cause;
    int error;
    std::shared_ptr<const std::string> blocker;  // shared up the climb
    Node from;  // the entry that failed
    Step step;
  };

  // Notes `note` for `node` unless it has one already; gives the note it
  // has now (null when the record is full). Under fLock.
  const Note* Keep(const Node& node, Note note);
  // A blocker's place, within the bound. Under fLock.
  std::shared_ptr<const std::string> Place(std::string place);

  void Failed(const BPrivate::StorageEvent& event, bool removal);
  // Ends the count of the followed entry the event names, if it is one.
  void Boundary(const BPrivate::StorageEvent& event);

  mutable std::mutex fLock;
  std::unordered_map<Node, Note, NodeHash> fNotes;
  size_t fPlaceBytes = 0;
  std::map<std::tuple<dev_t, ino_t, std::string>, int> fUnreachable;
  std::atomic<int64> fTried{0};
  std::atomic<int64> fRemoved{0};
  int64 fHoldAfter = 0;
  std::string fHoldFifo;

  // Followed entries: their folder and name, and what went inside each.
  struct Followed {
    dev_t device;
    ino_t directory;
    std::string name;
    int64 went = 0;
  };
  std::vector<Followed> fFollowed;
  std::unordered_multimap<std::string, size_t> fFollowedByName;
  size_t fNextFollowed = 0;  // under fLock, as is fFollowed
  std::atomic<int64> fWentSinceBoundary{0};
  std::atomic<const char*> fBoundaryName{nullptr};
  Question fQuestion = Question::kNotAsked;
};
