#include "Outcome.h"

#include "support/SafeText.h"

#include <Entry.h>

#include <sys/stat.h>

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

}  // namespace

Outcome CheckOutcome(const Selection& selection, const RunRecord& record) {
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
      if (error != 0) line += std::string(": ") + std::strerror(error);
    }
    named.push_back(line);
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
