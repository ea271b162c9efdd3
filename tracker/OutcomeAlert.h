// OutcomeAlert: what a run says in a window when its display is X11,
// where nobody reads standard error (a run started from a file manager):
// in a person's words, the same facts standard error gets in precise
// lines. On a terminal or with no display standard error is the only
// place they go.
#pragma once

#include "Outcome.h"

#include <string>
#include <vector>

// Whether a run that ended so is told in a window: a question declined
// on the screen, or one nobody could answer, and a run where everything
// went need none.
bool NeedsWindow(const Outcome& outcome);

// The window's text: a first line true of the run, then what stayed,
// grouped by why, each name quoted on a line of its own, at most ten
// names and then how many more. `outOfMemory`: the run stopped for want
// of memory.
std::string OutcomeText(const Outcome& outcome, bool outOfMemory = false);

// A path refused before anything was asked, sorted by why.
struct Refusal {
  enum class Kind {
    kNothingSelected,  // no path at all
    kInTrash,          // a place in the Trash, not a file
    kMissing,          // the path names nothing
    kMountPoint,       // a file system is mounted there
    kOtherPath,        // another reason, said in `why`
    kStartedWrongly,   // arguments that make no sense, or no add-on
  };
  Kind kind;
  std::string path;  // as it was given (empty for the whole run's)
  std::string why;   // for kOtherPath
};

// The refusal window's text: that nothing was removed, and why, naming
// every refused path.
std::string RefusalText(const std::vector<Refusal>& refusals);

// Shows `text` in one alert titled "Quelldrop" with an "OK" button, a
// warning icon when `refused`, else a stop icon, when the process's
// display is X11, and waits for it to be answered; does nothing on any
// other display.
void ShowOnX11(const std::string& text, bool refused);
