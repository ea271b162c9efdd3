#include "Outcome.h"

#include "support/SafeText.h"
#include "support/Translation.h"

#include <cerrno>
#include <cstring>

using BPrivate::Formatted;
using BPrivate::Printable;

namespace {

StayedFor Sorted(const RunRecord::Reason& why) {
  using Cause = RunRecord::Cause;
  if (!why.known) return StayedFor::kUnknown;
  switch (why.cause) {
    case Cause::kReplaced:
      return StayedFor::kReplaced;
    case Cause::kMountPoint:
      return StayedFor::kMountPoint;
    case Cause::kStopped:
      return StayedFor::kStopped;
    case Cause::kSystem:
      break;
  }
  const bool removal = why.step == RunRecord::Step::kRemove;
  switch (why.error) {
    case EACCES:
      return removal ? StayedFor::kNotAllowed : StayedFor::kCannotOpen;
    case EPERM:
      return removal ? StayedFor::kProtected : StayedFor::kError;
    case EMFILE:
    case ENFILE:
      return StayedFor::kTooManyOpen;
    case ENOTEMPTY:
      return StayedFor::kAddedMeanwhile;
    case EROFS:
      return StayedFor::kReadOnly;
    default:
      return StayedFor::kError;
  }
}

// Why an entry stayed, for standard error: the kit's own causes say what
// is there, a failed call's errno what failed.
std::string Reason(const RunRecord::Reason& why) {
  using Cause = RunRecord::Cause;
  switch (why.cause) {
    case Cause::kMountPoint:
      return "a file system is mounted there";
    case Cause::kReplaced:
      return "changed since it was selected";
    case Cause::kStopped:
      return "the removal was stopped";
    case Cause::kSystem:
      break;
  }
  return std::strerror(why.error);
}

// `place` (where the entry that failed is) as a path that starts with
// `from` in place of the selected entry's own place; empty when it is
// not beneath the selected entry.
std::string Beneath(const Selection::Selected& s, const std::string& place,
                    std::string from) {
  std::string at = s.ref.directory_path();
  if (at != "/") at += "/";
  at += std::string(s.ref.name) + "/";
  if (place.rfind(at, 0) != 0) return {};
  while (from.size() > 1 && from.back() == '/') from.pop_back();
  return from + "/" + place.substr(at.size());
}

// Why `s`, still there, stayed, after its path on standard error: its
// own failure, or the entry inside it that blocked it; nothing when no
// failure is known, or the removal was stopped (the first line says so).
// A blocker beneath the selected entry is named from the selected path
// as it was given.
std::string Why(const Selection::Selected& s, const RunRecord::Reason& why) {
  if (!why.known || why.cause == RunRecord::Cause::kStopped) return {};
  const std::string reason = Reason(why);
  if (why.own || why.blocker.empty()) return ": " + reason;
  std::string blocker = Beneath(s, why.blocker, s.path);
  if (blocker.empty()) blocker = why.blocker;
  const char* what = why.cause != RunRecord::Cause::kSystem ? ": "
                     : why.step == RunRecord::Step::kRemove ? ": cannot remove "
                                                            : ": cannot read ";
  return what + Printable(blocker) + ": " + reason;
}

std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? std::string("SIG") + name
                         : "signal " + std::to_string(signal);
}

std::string StayCount(const EntryLook::Count& stays) {
  return (stays.whole ? "" : "at least ") + std::to_string(stays.entries) +
         (stays.entries == 1 && stays.whole ? " stays" : " stay");
}

}  // namespace

std::string CountOfEntries(int64 count) {
  return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

Outcome CheckOutcome(const std::vector<Selection::Selected>& selected,
                     const RunRecord& record, const EntryLook& look,
                     int stopSignal) {
  Outcome outcome;
  outcome.selected = selected.size();
  outcome.went = record.Removed();
  outcome.stopSignal = stopSignal;
  std::vector<std::string> named;
  for (size_t i = 0; i < selected.size(); ++i) {
    const Selection::Selected& s = selected[i];
    const EntryLook::Seen seen = look.Look(s.ref);
    if (seen.place == EntryLook::Place::kGone) {
      outcome.gone++;
      continue;
    }
    Stayed stayed;
    stayed.path = s.path;
    stayed.name = s.ref.name;
    if (seen.place == EntryLook::Place::kMoved) {
      stayed.why = StayedFor::kMoved;
      outcome.stayed.push_back(std::move(stayed));
      named.push_back(Formatted(
          _("%s: moved since it was selected; not removed"),
          Printable(s.path)));
      continue;
    }
    std::string line = Printable(s.path);
    if (seen.place == EntryLook::Place::kUnknown) {
      stayed.why = StayedFor::kCannotTell;
      line += ": cannot tell whether it is gone";
    } else {
      RunRecord::Reason why = record.WhyStayed(seen.device, seen.node);
      // Never reached at all: its folder could not be opened.
      if (!why.known) why = record.WhyUnreachable(s.ref);
      // Nothing noted, yet stopped: the stop kept it.
      if (!why.known && stopSignal != 0) {
        why.known = true;
        why.cause = RunRecord::Cause::kStopped;
      }
      stayed.why = Sorted(why);
      stayed.error = why.cause == RunRecord::Cause::kSystem ? why.error : 0;
      if (!why.own && why.cause != RunRecord::Cause::kStopped)
        stayed.inside = Beneath(s, why.blocker, s.ref.name);
      stayed.went = record.WentInside(i);
      // Counted only where the person is told how much stays.
      if (stayed.went > 0 || stopSignal != 0) stayed.stays = look.CountAt(s.ref);
      if (stayed.went > 0) {
        line += ": partly removed (" + CountOfEntries(stayed.went) +
                " went, " + StayCount(stayed.stays) + ")";
      } else {
        line += ": not removed";
      }
      line += Why(s, why);
    }
    outcome.stayed.push_back(std::move(stayed));
    named.push_back(line);
  }
  if (stopSignal != 0) {
    // Said even when all is gone: the person asked for the stop and
    // hears that it came too late to keep anything.
    outcome.ending = Ending::kStopped;
    outcome.status = 128 + stopSignal;
    outcome.lines.push_back("stopped by " + SignalName(stopSignal) +
                            "; nothing more was removed");
    outcome.lines.insert(outcome.lines.end(), named.begin(), named.end());
    return outcome;
  }
  if (named.empty()) return outcome;
  outcome.status = 1;
  const RunRecord::Question question = record.LastQuestion();
  // The add-on removes only once the question was answered "yes"; one
  // that went ahead names what stayed even when nothing could be tried.
  if (record.RemovalsTried() == 0 &&
      question != RunRecord::Question::kConfirmed) {
    outcome.ending = Ending::kNotConfirmed;
    outcome.nobodyToAsk = question == RunRecord::Question::kNobodyToAsk;
    outcome.lines.push_back(outcome.nobodyToAsk
                                ? "nobody could answer the question (no "
                                  "display to ask on); nothing was removed"
                                : "not confirmed; nothing was removed");
  } else {
    outcome.ending = Ending::kStayed;
    outcome.lines = std::move(named);
  }
  return outcome;
}
