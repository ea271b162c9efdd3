// Every word a person reads in the host's own windows is in this file.
#include "OutcomeAlert.h"

#include "display/DisplayProbe.h"
#include "support/SafeText.h"
#include "support/Translation.h"

#include <Alert.h>

#include <langinfo.h>
#include <locale.h>

#include <cstring>
#include <map>
#include <utility>

using BPrivate::Printable;

namespace {

using BPrivate::Formatted;

constexpr size_t kMostNames = 10;

// Digits grouped in threes ("23,539"), with the separator of the
// language's own conventions (LC_NUMERIC stays C for the kits' sake).
std::string Number(int64 count) {
  const std::string digits = std::to_string(count);
  std::string separator = ",";
  if (locale_t own = ::newlocale(LC_NUMERIC_MASK, "", nullptr)) {
    const char* local = ::nl_langinfo_l(THOUSEP, own);
    if (local != nullptr && *local != '\0') separator = local;
    ::freelocale(own);
  }
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-')
      grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

std::string Quoted(const std::string& name) {
  return Formatted(_("\u201c%s\u201d"), Printable(name));
}

// The heading over the names that stayed for `why`: a label that reads
// the same for one name or many.
std::string Heading(StayedFor why, int error) {
  switch (why) {
    case StayedFor::kReplaced:
      return _("Changed after it was selected, so left alone:");
    case StayedFor::kMoved:
      return _("Moved after it was selected, so left alone:");
    case StayedFor::kMountPoint:
      return _("Another file system is mounted inside, so it stays:");
    case StayedFor::kStopped:
      return _("Not reached before the removal stopped:");
    case StayedFor::kNotAllowed:
      return _("You are not allowed to remove:");
    case StayedFor::kProtected:
      return _("Protected against removal:");
    case StayedFor::kCannotOpen:
      return _("You are not allowed to look inside:");
    case StayedFor::kTooManyOpen:
      return _("Not finished, as too many files were open at once:");
    case StayedFor::kAddedMeanwhile:
      return _("Something new was put inside meanwhile:");
    case StayedFor::kReadOnly:
      return _("On a disk that cannot be changed:");
    case StayedFor::kError:
      // Nothing better says it than the system's own words.
      return Formatted(_("Could not be removed (%s):"), std::strerror(error));
    case StayedFor::kUnknown:
      return _("Still there:");
    case StayedFor::kCannotTell:
      return _("Could not be checked:");
  }
  return {};
}

// A folder of which some entries went: its name and the counts.
std::string PartlyLine(const Stayed& s) {
  return Formatted(s.stays.whole
                       ? _("%1$s \u2014 removed: %2$s, still there: %3$s")
                       : _("%1$s \u2014 removed: %2$s, still there: at least "
                           "%3$s"),
                   Quoted(s.name), Number(s.went), Number(s.stays.entries));
}

std::string FirstLine(const Outcome& outcome, bool outOfMemory) {
  int64 stay = 0;
  bool whole = true;
  for (const Stayed& s : outcome.stayed) {
    stay += s.stays.entries;
    whole = whole && s.stays.whole;
  }
  if (outOfMemory) return _("The removal stopped: there was not enough memory.");
  if (outcome.ending == Ending::kStopped) {
    if (outcome.stayed.empty())
      return _("The removal was stopped too late: everything selected is gone.");
    if (outcome.went == 0)
      return _("The removal was stopped before anything was removed.");
    return Formatted(whole ? _("The removal was stopped: %1$s removed, %2$s "
                               "still there.")
                           : _("The removal was stopped: %1$s removed, at "
                               "least %2$s still there."),
                     Number(outcome.went), Number(stay));
  }
  if (outcome.went == 0) return _("Nothing was removed.");
  if (outcome.selected == 1)
    return Formatted(_("%s was only partly removed."),
                     Quoted(outcome.stayed.front().name));
  if (outcome.gone == 0)
    return _("None of the selected items could be removed entirely.");
  const auto gone = static_cast<unsigned long>(outcome.gone);
  return Formatted(ngettext("%1$s of %2$s selected items was removed.",
                            "%1$s of %2$s selected items were removed.", gone),
                   Number(static_cast<int64>(outcome.gone)),
                   Number(static_cast<int64>(outcome.selected)));
}

using Group = std::pair<std::string, std::vector<std::string>>;

// Each group's heading and lines, in the order the groups are listed,
// at most kMostNames names in all, then how many more.
std::string Groups(const std::vector<Group>& groups) {
  size_t total = 0;
  for (const Group& group : groups) total += group.second.size();
  std::string text;
  size_t shown = 0;
  for (const auto& [heading, names] : groups) {
    if (shown == kMostNames) break;
    text += "\n\n" + heading;
    for (const std::string& name : names) {
      if (shown == kMostNames) break;
      text += "\n" + name;
      shown++;
    }
  }
  if (total > shown)
    text += "\n\n" + Formatted(_("\u2026and %s more."),
                                Number(static_cast<int64>(total - shown)));
  return text;
}

}  // namespace

bool NeedsWindow(const Outcome& outcome) {
  return outcome.ending == Ending::kStayed ||
         outcome.ending == Ending::kStopped ||
         outcome.ending == Ending::kRefused;
}

std::string OutcomeText(const Outcome& outcome, bool outOfMemory) {
  // Each group names what the reason is about: the entry inside that
  // held a folder back, else the selected entry. A folder that stayed
  // for what is inside it, with some of it gone, is told apart.
  std::map<std::pair<StayedFor, int>, std::vector<std::string>> byWhy;
  std::vector<std::string> partly;
  for (const Stayed& s : outcome.stayed) {
    if (s.went > 0) partly.push_back(PartlyLine(s));
    if (s.went > 0 && s.inside.empty()) continue;
    std::string line = Quoted(s.inside.empty() ? s.name : s.inside);
    // The first entry inside that held an untouched folder back may not
    // be all that stays in it: more than it and the folder is told.
    if (s.went == 0 && !s.inside.empty() && s.stays.whole &&
        s.stays.entries > 2)
      line = Formatted(_("%1$s \u2014 in %2$s, still there: %3$s"), line,
                       Quoted(s.name), Number(s.stays.entries));
    byWhy[{s.why, s.why == StayedFor::kError ? s.error : 0}].push_back(
        std::move(line));
  }
  std::vector<Group> groups;
  for (auto& [why, names] : byWhy)
    groups.emplace_back(Heading(why.first, why.second), std::move(names));
  if (!partly.empty())
    groups.emplace_back(_("Only partly removed:"), std::move(partly));
  return FirstLine(outcome, outOfMemory) + Groups(groups);
}

std::string RefusalText(const std::vector<Refusal>& refusals) {
  using Kind = Refusal::Kind;
  std::map<Kind, std::vector<std::string>> byKind;
  for (const Refusal& r : refusals)
    byKind[r.kind].push_back(r.kind == Kind::kOtherPath
                                 ? Quoted(r.path) + ": " + r.why
                                 : Quoted(r.path));
  if (byKind.count(Kind::kNothingSelected))
    return _("Nothing was selected, so nothing was removed.");
  if (byKind.count(Kind::kStartedWrongly))
    return _("Quelldrop was started in a way it cannot follow, so nothing "
             "was removed.");
  std::string text = _("Nothing was removed.");
  if (byKind.erase(Kind::kInTrash) != 0)
    text += std::string("\n\n") +
            _("Items in the Trash are removed with Empty Trash.");
  std::vector<Group> groups;
  for (auto& [kind, names] : byKind) {
    const char* heading = kind == Kind::kMissing ? _("Not found:")
                          : kind == Kind::kMountPoint
                              ? _("A file system is mounted there:")
                              : _("Cannot be removed:");
    groups.emplace_back(heading, std::move(names));
  }
  return text + Groups(groups);
}

void ShowOnX11(const std::string& text, bool refused) {
  if (BPrivate::ProbeDisplayKind() != BPrivate::DisplayKind::kX11) return;
  (new BAlert("Quelldrop", text.c_str(), _("OK"), nullptr, nullptr,
              B_WIDTH_AS_USUAL, refused ? B_WARNING_ALERT : B_STOP_ALERT))
      ->Go();
}
