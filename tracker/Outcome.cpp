#include "Outcome.h"

#include "support/SafeText.h"

#include <Entry.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using BPrivate::Printable;

namespace {

enum class Place { kGone, kThere, kUnknown };

// Where the ref's entry stands now. A folder that is gone, or that is no
// longer the one the ref was made in, holds nothing of the selection.
Place Look(const entry_ref& ref, BEntry* entry, struct stat* st) {
  status_t status = entry->SetTo(&ref, false);
  if (status == B_ENTRY_NOT_FOUND) return Place::kGone;
  if (status != B_OK) return Place::kUnknown;
  status = entry->GetStat(st);
  if (status == B_ENTRY_NOT_FOUND) return Place::kGone;
  return status == B_OK ? Place::kThere : Place::kUnknown;
}

// Why an entry stayed, in words. Two reasons are the storage kit's own
// and their errno names stand for them: a walk that would have entered
// another mount (EXDEV), and a selected entry whose name holds another
// node now (ESTALE).
std::string Reason(int error) {
  switch (error) {
    case EXDEV:
      return "a file system is mounted there";
    case ESTALE:
      return "changed since it was selected";
    default:
      return std::strerror(error);
  }
}

std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? std::string("SIG") + name
                         : "signal " + std::to_string(signal);
}

}  // namespace

Outcome CheckOutcome(const Selection& selection, const RunRecord& record,
                     int stopSignal) {
  Outcome outcome;
  std::vector<std::string> named;
  size_t stayed = 0;
  for (const Selection::Selected& s : selection.Entries()) {
    BEntry entry;
    struct stat st;
    Place place = Look(s.ref, &entry, &st);
    if (place == Place::kGone) continue;
    stayed++;
    std::string line = Printable(s.path);
    if (place == Place::kUnknown) {
      line += ": cannot tell whether it is gone";
    } else {
      line += ": not removed";
      int error = record.WhyStayed(st.st_dev, st.st_ino).error;
      if (error == 0) error = record.WhyUnreachable(s.ref);
      if (error != 0) line += ": " + Reason(error);
    }
    named.push_back(line);
  }
  if (stopSignal != 0) {
    // Said even when all is gone: the person asked for the stop and
    // hears that it came too late to keep anything.
    outcome.status = 128 + stopSignal;
    outcome.lines.push_back("stopped by " + SignalName(stopSignal) +
                            "; nothing more was removed");
    outcome.lines.insert(outcome.lines.end(), named.begin(), named.end());
    return outcome;
  }
  if (stayed == 0) return outcome;
  outcome.status = 1;
  if (record.RemovalsTried() == 0) {
    // The add-on removes only once the question was answered "yes".
    outcome.lines.push_back(record.LastQuestion() ==
                                    RunRecord::Question::kNobodyToAsk
                                ? "nobody could answer the question (no "
                                  "display to ask on); nothing was removed"
                                : "not confirmed; nothing was removed");
  } else {
    outcome.lines = std::move(named);
  }
  return outcome;
}
