// Outcome: how a removal run went, told from what is still on disk and
// what the kits' hooks told the run's record, since the add-on reports
// nothing. The same facts are put in words twice: one precise line per
// entry that stayed for standard error (scripts read it), and a window
// a person reads (OutcomeAlert.h).
#pragma once

#include "EntryLook.h"
#include "RunRecord.h"
#include "Selection.h"

#include <string>
#include <vector>

// How a run ended; what is said about it follows from this alone.
enum class Ending {
  kAllGone,       // every selected entry is gone
  kStayed,        // something stayed of a removal that went ahead
  kNotConfirmed,  // nothing was removed: declined, or nobody to ask
  kStopped,       // the removal was stopped part way
  kRefused,       // the run was refused before anything was asked
};

// Why a selected entry is still there, as a person is told it.
enum class StayedFor {
  kReplaced,        // changed since it was selected
  kMoved,           // moved away since it was selected
  kMountPoint,      // a file system is mounted there or inside
  kStopped,         // the removal stopped before it
  kNotAllowed,      // EACCES on a removal: the folder may not be changed
  kProtected,       // EPERM on a removal: immutable, sticky folder
  kCannotOpen,      // EACCES on a folder that was to be listed
  kTooManyOpen,     // EMFILE, ENFILE
  kAddedMeanwhile,  // ENOTEMPTY: something was made inside meanwhile
  kReadOnly,        // EROFS
  kError,           // any other failed call: its errno says it
  kUnknown,         // still there, no failure known
  kCannotTell,      // whether it is gone cannot be told
};

struct Stayed {
  std::string path;  // as it was given
  std::string name;  // its leaf name
  StayedFor why = StayedFor::kUnknown;
  int error = 0;  // for kError
  // The entry inside it that held it back, from the folder that holds
  // the selected entry ("F/sub/locked"); empty when it was itself.
  std::string inside;
  int64 went = 0;  // entries inside it that went in this run
  EntryLook::Count stays;  // at and beneath it now
};

struct Outcome {
  Ending ending = Ending::kAllGone;
  // 0 every selected entry is gone, 128 + the signal that stopped the
  // removal, else 1
  int status = 0;
  int stopSignal = 0;
  bool nobodyToAsk = false;  // kNotConfirmed: no display could ask
  size_t selected = 0;
  size_t gone = 0;  // selected entries that are gone
  int64 went = 0;   // entries the run removed, at every depth
  std::vector<Stayed> stayed;  // in the selection's order
  // For standard error, one each (without the program's name); empty
  // when every selected entry is gone.
  std::vector<std::string> lines;
};

// Looks at each selected entry again through `look`: one still there is
// named with why it stayed, where the storage kit told, and with the
// first entry inside it that could not be removed or read; a folder of
// which some entries went is partly removed, with counts. When the
// question was not answered "yes" and nothing was tried, one line says
// why instead: nobody could answer the question, or it was declined.
// `stopSignal`, when not 0, stopped the removal: a first line says so
// and each selected entry still there is named after it. `fromWindow`:
// the person stopped it from the progress window (Escape, its close),
// which the first line names instead of a signal nobody sent.
Outcome CheckOutcome(const std::vector<Selection::Selected>& selected,
                     const RunRecord& record, const EntryLook& look,
                     int stopSignal = 0, bool fromWindow = false);
