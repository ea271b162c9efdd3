// Outcome: how a removal run went, told from what is still on disk and
// what the kits' hooks told the run's record, since the add-on reports
// nothing.
#pragma once

#include "RunRecord.h"
#include "Selection.h"

#include <string>
#include <vector>

struct Outcome {
  enum class Verdict {
    kAllGone,       // every selected entry is gone
    kStayed,        // something stayed of a removal that went ahead
    kNotConfirmed,  // nothing was removed: declined, or nobody to ask
    kStopped,       // a signal stopped the removal
  };
  Verdict verdict = Verdict::kAllGone;
  // One line each (without the program's name); empty when every
  // selected entry is gone.
  std::vector<std::string> lines;
  // 0 every selected entry is gone, 128 + the signal that stopped the
  // removal, else 1
  int status = 0;
};

// Looks at each selected entry again, through its folder and without
// following a link: one still there is named with why it stayed, where
// the storage kit told, and with the first entry inside it that could not
// be removed or read. When the question was not answered "yes" and
// nothing was tried, one line says why instead: nobody could answer the
// question, or it was declined. `stopSignal`, when not 0, stopped the
// removal: a first line says so and each selected entry still there is
// named after it.
Outcome CheckOutcome(const Selection& selection, const RunRecord& record,
                     int stopSignal = 0);
