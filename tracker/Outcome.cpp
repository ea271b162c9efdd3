#include "Outcome.h"

#include "support/SafeText.h"
#include "support/Translation.h"

#include <Directory.h>
#include <Entry.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

using BPrivate::Formatted;
using BPrivate::Printable;

namespace {

enum class Place { kGone, kThere, kUnknown };

// Where the ref's entry stands now, by the path its folder had when it
// was selected, for when no descriptor can be had to look through the
// folder (as a walk that ran out of them leaves the process): only a
// look, and only while that path is still the ref's folder.
Place LookByPath(const entry_ref& ref, struct stat* st) {
  const std::string folder = ref.directory_path();
  struct stat at;
  if (folder.empty() || ::stat(folder.c_str(), &at) != 0)
    return Place::kUnknown;
  if (at.st_dev != ref.device || at.st_ino != ref.directory)
    return Place::kUnknown;
  const std::string path =
      (folder == "/" ? folder : folder + "/") + ref.name;
  if (::lstat(path.c_str(), st) == 0) return Place::kThere;
  return errno == ENOENT ? Place::kGone : Place::kUnknown;
}

// Where the ref's entry stands now. A folder that is gone, or that is no
// longer the one the ref was made in, holds nothing of the selection.
Place Look(const entry_ref& ref, struct stat* st) {
  BEntry entry;
  status_t status = entry.SetTo(&ref, false);
  if (status == B_ENTRY_NOT_FOUND) return Place::kGone;
  if (status == B_NO_MORE_FDS) return LookByPath(ref, st);
  if (status != B_OK) return Place::kUnknown;
  status = entry.GetStat(st);
  if (status == B_ENTRY_NOT_FOUND) return Place::kGone;
  return status == B_OK ? Place::kThere : Place::kUnknown;
}

// Why an entry stayed, in words: the kit's own causes say what is there,
// a failed call's errno what failed.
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

// The line for `s`, still there: why it stayed, its own failure or the
// entry inside it that blocked it, when a failure is known. A blocker
// beneath the selected entry is named from the selected path as it was
// given. Each form is one sentence for the catalogs.
std::string StayedLine(const Selection::Selected& s,
                       const RunRecord::Reason& why) {
  const std::string path = Printable(s.path);
  if (!why.known) return Formatted(_("%s: not removed"), path);
  const std::string reason = Reason(why);
  if (why.own || why.blocker.empty())
    return Formatted(_("%s: not removed: %s"), path, reason);
  std::string blocker = why.blocker;
  std::string place = s.ref.directory_path();
  if (place != "/") place += "/";
  place += std::string(s.ref.name) + "/";
  if (blocker.rfind(place, 0) == 0) {
    std::string given = s.path;
    while (given.size() > 1 && given.back() == '/') given.pop_back();
    blocker = given + "/" + blocker.substr(place.size());
  }
  // TRANSLATORS: the selected path, the entry inside it that stayed, and
  // why it stayed.
  const char* line =
      why.cause != RunRecord::Cause::kSystem
          ? _("%s: not removed: %s: %s")
      : why.step == RunRecord::Step::kRemove
          ? _("%s: not removed: cannot remove %s: %s")
          : _("%s: not removed: cannot read %s: %s");
  return Formatted(line, path, Printable(blocker), reason);
}

// Whether the selected folder `s` stayed for its own removal alone, with
// nothing inside it any more: the permission bits let it go (else it was
// refused before the question), but a rule they do not show (an
// append-only folder above it, a security module) kept it.
bool EmptiedButStayed(const Selection::Selected& s, const struct stat& st,
                      const RunRecord::Reason& why) {
  if (!S_ISDIR(st.st_mode) || !why.known || !why.own ||
      why.cause != RunRecord::Cause::kSystem ||
      why.step != RunRecord::Step::kRemove ||
      (why.error != EPERM && why.error != EACCES))
    return false;
  BEntry entry(&s.ref);
  BDirectory folder(&entry);
  BEntry inside;
  return folder.InitCheck() == B_OK &&
         folder.GetNextEntry(&inside) == B_ENTRY_NOT_FOUND;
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
  for (const Selection::Selected& s : selection.Entries()) {
    struct stat st;
    Place place = Look(s.ref, &st);
    if (place == Place::kGone) {
      // Its name is gone but the selected node, held since the
      // selection, still has it elsewhere: it was moved, not removed.
      if (s.ref.pinned_node_was_moved())
        named.push_back(Formatted(
            _("%s: moved since it was selected; not removed"),
            Printable(s.path)));
      continue;
    }
    if (place == Place::kUnknown) {
      named.push_back(Formatted(_("%s: cannot tell whether it is gone"),
                                Printable(s.path)));
      continue;
    }
    RunRecord::Reason why = record.WhyStayed(st.st_dev, st.st_ino);
    // Never reached at all: its folder could not be opened.
    if (!why.known) why = record.WhyUnreachable(s.ref);
    if (EmptiedButStayed(s, st, why)) {
      named.push_back(Formatted(_("%s: not removed: its contents were "
                                  "removed, the folder itself stays: %s"),
                                Printable(s.path), std::strerror(why.error)));
      continue;
    }
    named.push_back(StayedLine(s, why));
  }
  if (stopSignal != 0) {
    // Said even when all is gone: the person asked for the stop and
    // hears that it came too late to keep anything.
    outcome.verdict = Outcome::Verdict::kStopped;
    outcome.status = 128 + stopSignal;
    // TRANSLATORS: %s is a signal's name, such as SIGINT.
    outcome.lines.push_back(Formatted(_("stopped by %s; nothing more was removed"),
                                      SignalName(stopSignal)));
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
    outcome.verdict = Outcome::Verdict::kNotConfirmed;
    outcome.lines.push_back(question == RunRecord::Question::kNobodyToAsk
                                ? _("nobody could answer the question (no "
                                    "display to ask on); nothing was removed")
                                : _("not confirmed; nothing was removed"));
  } else {
    outcome.verdict = Outcome::Verdict::kStayed;
    outcome.lines = std::move(named);
  }
  return outcome;
}
