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
      return _("a file system is mounted there");
    case Cause::kReplaced:
      return _("changed since it was selected");
    case Cause::kStopped:
      return _("the removal was stopped");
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

// The standard error line for `s`, still there: why it stayed, its own
// failure or the entry inside it that blocked it, when a failure is known
// (a stop needs no reason: the first line says it); for a folder of which
// some entries went, how many went and how many stay. A blocker beneath
// the selected entry is named from the selected path as it was given.
// Each form is one sentence for the catalogs.
std::string StayedLine(const Selection::Selected& s,
                       const RunRecord::Reason& why, const Stayed& stayed) {
  const std::string path = Printable(s.path);
  const bool partly = stayed.went > 0;
  const std::string went = std::to_string(stayed.went);
  const std::string stay =
      stayed.stays.whole ? std::to_string(stayed.stays.entries)
                         : Formatted(_("at least %s"),
                                     std::to_string(stayed.stays.entries));
  if (!why.known || why.cause == RunRecord::Cause::kStopped) {
    if (!partly) return Formatted(_("%s: not removed"), path);
    // TRANSLATORS: the selected folder, how many entries in it were
    // removed, and how many are still there.
    return Formatted(_("%1$s: partly removed (%2$s removed, %3$s still there)"),
                     path, went, stay);
  }
  const std::string reason = Reason(why);
  if (why.own || why.blocker.empty()) {
    if (!partly) return Formatted(_("%s: not removed: %s"), path, reason);
    return Formatted(
        _("%1$s: partly removed (%2$s removed, %3$s still there): %4$s"), path,
        went, stay, reason);
  }
  std::string blocker = Beneath(s, why.blocker, s.path);
  if (blocker.empty()) blocker = why.blocker;
  blocker = Printable(blocker);
  if (!partly) {
    // TRANSLATORS: the selected path, the entry inside it that stayed, and
    // why it stayed.
    const char* line =
        why.cause != RunRecord::Cause::kSystem
            ? _("%s: not removed: %s: %s")
        : why.step == RunRecord::Step::kRemove
            ? _("%s: not removed: cannot remove %s: %s")
            : _("%s: not removed: cannot read %s: %s");
    return Formatted(line, path, blocker, reason);
  }
  // TRANSLATORS: the selected folder, how many entries in it were
  // removed and how many are still there, the entry inside it that
  // stayed, and why it stayed.
  const char* line =
      why.cause != RunRecord::Cause::kSystem
          ? _("%1$s: partly removed (%2$s removed, %3$s still there): %4$s: "
              "%5$s")
      : why.step == RunRecord::Step::kRemove
          ? _("%1$s: partly removed (%2$s removed, %3$s still there): cannot "
              "remove %4$s: %5$s")
          : _("%1$s: partly removed (%2$s removed, %3$s still there): cannot "
              "read %4$s: %5$s");
  return Formatted(line, path, went, stay, blocker, reason);
}

// Whether the selected folder `s` stayed for its own removal alone, with
// nothing inside it any more: the permission bits let it go (else it was
// refused before the question), but a rule they do not show (an
// append-only folder above it, a security module) kept it.
bool EmptiedButStayed(const Selection::Selected& s,
                      const EntryLook::Seen& seen,
                      const RunRecord::Reason& why, const EntryLook& look) {
  if (!seen.folder || !why.known || !why.own ||
      why.cause != RunRecord::Cause::kSystem ||
      why.step != RunRecord::Step::kRemove ||
      (why.error != EPERM && why.error != EACCES))
    return false;
  const EntryLook::Count count = look.CountAt(s.ref);
  return count.whole && count.entries == 1;
}

std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name != nullptr ? std::string("SIG") + name
                         : "signal " + std::to_string(signal);
}

}  // namespace

Outcome CheckOutcome(const std::vector<Selection::Selected>& selected,
                     const RunRecord& record, const EntryLook& look,
                     int stopSignal, bool fromWindow) {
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
    if (seen.place == EntryLook::Place::kUnknown) {
      stayed.why = StayedFor::kCannotTell;
      outcome.stayed.push_back(std::move(stayed));
      named.push_back(Formatted(_("%s: cannot tell whether it is gone"),
                                Printable(s.path)));
      continue;
    }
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
    // Counted only where the person is told how much stays: also where
    // something inside held it back, which may not be all that stays.
    if (stayed.went > 0 || stopSignal != 0 || !stayed.inside.empty())
      stayed.stays = look.CountAt(s.ref);
    if (EmptiedButStayed(s, seen, why, look))
      named.push_back(Formatted(_("%s: not removed: its contents were "
                                  "removed, the folder itself stays: %s"),
                                Printable(s.path), std::strerror(why.error)));
    else
      named.push_back(StayedLine(s, why, stayed));
    outcome.stayed.push_back(std::move(stayed));
  }
  if (stopSignal != 0) {
    // Said even when all is gone: the person asked for the stop and
    // hears that it came too late to keep anything.
    outcome.ending = Ending::kStopped;
    outcome.status = 128 + stopSignal;
    if (fromWindow)
      outcome.lines.push_back(
          _("stopped from the progress window; nothing more was removed"));
    else
      // TRANSLATORS: %s is a signal's name, such as SIGINT.
      outcome.lines.push_back(Formatted(
          _("stopped by %s; nothing more was removed"), SignalName(stopSignal)));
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
                                ? _("nobody could answer the question (no "
                                    "display to ask on); nothing was removed")
                                : _("not confirmed; nothing was removed"));
  } else {
    outcome.ending = Ending::kStayed;
    outcome.lines = std::move(named);
  }
  return outcome;
}
