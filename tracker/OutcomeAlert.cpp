// Every word a person reads in the host's own windows is in this file.
#include "OutcomeAlert.h"

#include "display/DisplayObserver.h"
#include "support/SafeText.h"

#include <Alert.h>

#include <clocale>
#include <cstring>
#include <map>
#include <utility>

using BPrivate::Printable;

namespace {

constexpr size_t kMostNames = 10;

// The singular or plural form of a text for `count` things.
std::string Plural(const char* one, const char* many, int64 count) {
  return count == 1 ? one : many;
}

// `text` with its one "%s" replaced by `value`.
std::string With(const std::string& text, const std::string& value) {
  const size_t at = text.find("%s");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + value + text.substr(at + 2);
}

// Digits grouped in threes as the locale separates them ("23,539").
std::string Number(int64 count) {
  const std::string digits = std::to_string(count);
  const char* separator = std::localeconv()->thousands_sep;
  if (separator == nullptr || *separator == '\0') separator = ",";
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-')
      grouped += separator;
    grouped += digits[i];
  }
  return grouped;
}

std::string Quoted(const std::string& name) {
  return "\u201c" + Printable(name) + "\u201d";
}

std::string Entries(int64 count) {
  return With(Plural("%s entry", "%s entries", count), Number(count));
}

std::string Stay(const EntryLook::Count& stays) {
  if (!stays.whole)
    return With("at least %s stay", Number(stays.entries));
  return With(Plural("%s stays", "%s stay", stays.entries),
              Number(stays.entries));
}

// The heading over the names that stayed for `why`, for `count` names.
std::string Heading(StayedFor why, int error, size_t count) {
  switch (why) {
    case StayedFor::kReplaced:
      return Plural("This changed after you selected it, so it was left alone:",
                    "These changed after you selected them, so they were "
                    "left alone:", count);
    case StayedFor::kMountPoint:
      return Plural("A file system is mounted inside this, so it stays:",
                    "A file system is mounted inside these, so they stay:",
                    count);
    case StayedFor::kStopped:
      return Plural("The removal stopped before this was removed:",
                    "The removal stopped before these were removed:", count);
    case StayedFor::kNotAllowed:
      return Plural("You are not allowed to remove this:",
                    "You are not allowed to remove these:", count);
    case StayedFor::kProtected:
      return Plural("This is protected against removal:",
                    "These are protected against removal:", count);
    case StayedFor::kCannotOpen:
      return Plural("You are not allowed to look inside this:",
                    "You are not allowed to look inside these:", count);
    case StayedFor::kTooManyOpen:
      return Plural("Too many files were open at once to finish this:",
                    "Too many files were open at once to finish these:",
                    count);
    case StayedFor::kAddedMeanwhile:
      return Plural("Something new was put inside this meanwhile:",
                    "Something new was put inside these meanwhile:", count);
    case StayedFor::kReadOnly:
      return Plural("This is on a disk that cannot be changed:",
                    "These are on a disk that cannot be changed:", count);
    case StayedFor::kError:
      // Nothing better says it than the system's own words.
      return With(Plural("This could not be removed (%s):",
                         "These could not be removed (%s):", count),
                  std::strerror(error));
    case StayedFor::kUnknown:
      return Plural("This is still there:", "These are still there:", count);
    case StayedFor::kCannotTell:
      return Plural("Quelldrop cannot tell whether this is gone:",
                    "Quelldrop cannot tell whether these are gone:", count);
  }
  return {};
}

// A folder of which some entries went: its name and the counts.
std::string PartlyLine(const Stayed& s) {
  return Quoted(s.name) + " \u2014 " +
         With("%s went, ", Entries(s.went)) + Stay(s.stays);
}

std::string FirstLine(const Outcome& outcome, bool outOfMemory) {
  int64 stay = 0;
  bool whole = true;
  for (const Stayed& s : outcome.stayed) {
    stay += s.stays.entries;
    whole = whole && s.stays.whole;
  }
  if (outOfMemory)
    return "The removal stopped: there was not enough memory.";
  if (outcome.ending == Ending::kStopped) {
    if (outcome.stayed.empty())
      return "The removal was stopped too late: everything selected is gone.";
    if (outcome.went == 0)
      return "The removal was stopped before anything was removed.";
    return With("The removal was stopped: %s went, ", Entries(outcome.went)) +
           Stay({stay, whole}) + ".";
  }
  if (outcome.went == 0) return "Nothing was removed.";
  if (outcome.selected == 1)
    return With("%s was only partly removed.",
                Quoted(outcome.stayed.front().name));
  if (outcome.gone == 0)
    return With(Plural("The selected item could not be removed entirely.",
                       "None of the %s selected items could be removed "
                       "entirely.", static_cast<int64>(outcome.selected)),
                Number(static_cast<int64>(outcome.selected)));
  return With(With(Plural("%s of %s selected items was removed.",
                          "%s of %s selected items were removed.",
                          static_cast<int64>(outcome.gone)),
                   Number(static_cast<int64>(outcome.gone))),
              Number(static_cast<int64>(outcome.selected)));
}

// Each group's heading and lines, in the order the groups are listed,
// at most kMostNames names in all, then how many more.
std::string Groups(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups,
                   size_t total) {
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
    text += "\n\n" + With(Plural("\u2026and %s more.", "\u2026and %s more.",
                                 static_cast<int64>(total - shown)),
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
    byWhy[{s.why, s.why == StayedFor::kError ? s.error : 0}].push_back(
        Quoted(s.inside.empty() ? s.name : s.inside));
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (auto& [why, names] : byWhy)
    groups.emplace_back(Heading(why.first, why.second, names.size()),
                        std::move(names));
  if (!partly.empty()) {
    const int64 n = static_cast<int64>(partly.size());
    groups.emplace_back(Plural("Only partly removed:", "Only partly removed:", n),
                        std::move(partly));
  }
  size_t total = 0;
  for (const auto& group : groups) total += group.second.size();
  return FirstLine(outcome, outOfMemory) + Groups(groups, total);
}

std::string RefusalText(const std::vector<Refusal>& refusals) {
  using Kind = Refusal::Kind;
  std::map<Kind, std::vector<std::string>> byKind;
  for (const Refusal& r : refusals)
    byKind[r.kind].push_back(r.kind == Kind::kOtherPath
                                 ? Quoted(r.path) + ": " + r.why
                                 : Quoted(r.path));
  if (byKind.count(Kind::kNothingSelected))
    return "Nothing was selected, so nothing was removed.";
  if (byKind.count(Kind::kStartedWrongly))
    return "Quelldrop was started in a way it cannot follow, so nothing "
           "was removed.";
  std::string text = "Nothing was removed.";
  if (byKind.count(Kind::kInTrash)) {
    text += "\n\nItems in the Trash are removed with Empty Trash.";
    byKind.erase(Kind::kInTrash);
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (auto& [kind, names] : byKind) {
    const int64 n = static_cast<int64>(names.size());
    std::string heading;
    switch (kind) {
      case Kind::kMissing:
        heading = Plural("This does not exist:", "These do not exist:", n);
        break;
      case Kind::kMountPoint:
        heading = Plural("A file system is mounted here, so it cannot be "
                         "removed:",
                         "A file system is mounted on each of these, so they "
                         "cannot be removed:", n);
        break;
      default:
        heading = Plural("This cannot be removed:",
                         "These cannot be removed:", n);
        break;
    }
    groups.emplace_back(heading, std::move(names));
  }
  size_t total = 0;
  for (const auto& group : groups) total += group.second.size();
  return text + Groups(groups, total);
}

void ShowOnX11(const std::string& text, bool refused) {
  if (BPrivate::CurrentDisplayKind() != BPrivate::DisplayKind::kX11) return;
  (new BAlert("Quelldrop", text.c_str(), "OK", nullptr, nullptr,
              B_WIDTH_AS_USUAL, refused ? B_WARNING_ALERT : B_STOP_ALERT))
      ->Go();
}
