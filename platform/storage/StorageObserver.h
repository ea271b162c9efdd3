// The storage kit's one hook for a host: every removal the kit tries and
// every failure that keeps an entry in place is told to the observer, so
// that a host whose add-on reports nothing can still say what stayed and
// why. The kit keeps nothing of it; with no observer set, a call costs
// one load.
#pragma once

#include <Entry.h>

#include <string>

namespace BPrivate {

struct StorageEvent {
  enum class Kind {
    kRemoving,        // `name` in `folder` is about to be removed
    kRemoved,         // and it is gone
    kNotRemoved,      // it stays, for `cause`
    kNotOpened,       // the folder `name` in `folder` could not be opened
    kNotRead,         // the open folder `folder` could not be read to its
                      // end (`name` is null)
    kRefNotResolved,  // the folder holding `ref`'s entry could not be
                      // opened (`folder` is -1)
  };
  // Why an entry stays. Only a failed call has an errno: the kit's own
  // refusals are causes of their own, so an errno such as ESTALE from a
  // network file system is never taken for one of them.
  enum class Cause {
    kSystem,      // a call failed with `error`
    kMountPoint,  // a file system is mounted there: not entered, not removed
    kReplaced,    // the name holds another node than the one selected
    kStopped,     // the kit's work was stopped before the entry was removed
  };
  Kind kind;
  int folder = -1;  // valid for the length of the call only
  const char* name = nullptr;
  const entry_ref* ref = nullptr;
  Cause cause = Cause::kSystem;  // for the failures
  int error = 0;  // the failed call's errno; 0 for every other cause
};

class StorageObserver {
 public:
  // Called on the thread that made the storage call, any thread, while
  // the entry is as the event says (the failed call was the last one).
  virtual void Observe(const StorageEvent& event) = 0;

 protected:
  ~StorageObserver() = default;
};

// Installs `observer` (null: none) for the whole process and returns the
// one it replaces, as every hook of the layer does. It must stay alive as
// long as any storage call may be made.
StorageObserver* SetStorageObserver(StorageObserver* observer);

// Where the open folder `folder` (an event's) stands now; empty when that
// cannot be told, or it was removed.
std::string FolderPlace(int folder);

// A new descriptor (the caller's to close) of the folder holding `ref`'s
// entry, found as the kit finds it, wherever that folder stands now; -1
// with errno set when it cannot be opened. For a host that looks at what
// is left once the kit's work is done, and tells its observer nothing.
int OpenRefFolder(const entry_ref& ref);

}  // namespace BPrivate
