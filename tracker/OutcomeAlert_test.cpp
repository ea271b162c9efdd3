// The windows' words: a first line true of the run, then what stayed
// grouped by why, each name quoted on its own line, ten at most; and a
// refusal naming every refused path.
#include "OutcomeAlert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The defaults make an untouched entry with nothing else in it: none went, one still there.
// `inside` is the blocker's path starting at the selected name, as in "2024/locked.txt"; when it
// is empty the item's own name is expected.
Stayed Item(const std::string& name, StayedFor why, int64 went = 0,
            int64 stays = 1, const std::string& inside = "") {
  Stayed s;
  s.path = "/home/u/" + name;
  s.name = name;
  s.why = why;
  s.went = went;
  s.stays = {stays, true};
  s.inside = inside;
  return s;
}

Outcome Ended(Ending ending, size_t selected, int64 went,
              std::vector<Stayed> stayed) {
  Outcome outcome;
  outcome.ending = ending;
  outcome.selected = selected;
  // Derived from the list: 5 selected with 3 stayed gives the 2 in "2 of 5 selected items were
  // removed". It is read before `stayed` is moved from, and a list longer than `selected` would
  // wrap the unsigned subtraction.
  outcome.gone = selected - stayed.size();
  outcome.went = went;
  outcome.stayed = std::move(stayed);
  return outcome;
}

// Whole texts are compared, so group order and blank lines count. Groups do not follow the order
// of `stayed`: "2024" leads its row, yet the replaced items come first. A partly removed item with
// a blocker appears twice, under its reason and in the last group. Stopped "tree80" is only in the
// last group, while the first line adds both items: 36,469 + 1 = 36,470. "ro2" gets a count
// because 3 stay, more than the folder and its blocker; "ro3", with 2, gets none.
TEST(OutcomeAlertTest, FirstLineThenWhatStayedGroupedByWhy) {
  struct Case {
    const char* what;
    Outcome outcome;
    std::string text;
  } cases[] = {
      {"nothing went",
       Ended(Ending::kStayed, 1, 0, {Item("ro.txt", StayedFor::kNotAllowed)}),
       "Nothing was removed.\n\nYou are not allowed to remove:\n"
       "\u201cro.txt\u201d"},
      {"some of several went; two reasons",
       Ended(Ending::kStayed, 5, 40,
             {Item("2024", StayedFor::kProtected, 30, 12, "2024/locked.txt"),
              Item("a", StayedFor::kReplaced),
              Item("b", StayedFor::kReplaced)}),
       "2 of 5 selected items were removed.\n\n"
       "Changed after it was selected, so left alone:\n"
       "\u201ca\u201d\n\u201cb\u201d\n\n"
       "Protected against removal:\n"
       "\u201c2024/locked.txt\u201d\n\n"
       "Only partly removed:\n"
       "\u201c2024\u201d \u2014 removed: 30, still there: 12"},
      {"one folder partly removed",
       Ended(Ending::kStayed, 1, 1,
             {Item("F", StayedFor::kMountPoint, 1, 3, "F/mnt")}),
       "\u201cF\u201d was only partly removed.\n\n"
       "Another file system is mounted inside, so it stays:\n"
       "\u201cF/mnt\u201d\n\n"
       "Only partly removed:\n"
       "\u201cF\u201d \u2014 removed: 1, still there: 3"},
      {"an untouched folder in which more than its first blocker stays",
       Ended(Ending::kStayed, 2, 0,
             {Item("ro2", StayedFor::kProtected, 0, 3, "ro2/l1"),
              Item("ro3", StayedFor::kProtected, 0, 2, "ro3/l1")}),
       "Nothing was removed.\n\n"
       "Protected against removal:\n"
       "\u201cro2/l1\u201d \u2014 in \u201cro2\u201d, still there: 3\n"
       "\u201cro3/l1\u201d"},
      {"stopped part way, counts grouped",
       Ended(Ending::kStopped, 2, 23539,
             {Item("tree80", StayedFor::kStopped, 23539, 36469),
              Item("later", StayedFor::kStopped)}),
       "The removal was stopped: 23,539 removed, 36,470 still there.\n\n"
       "Not reached before the removal stopped:\n"
       "\u201clater\u201d\n\n"
       "Only partly removed:\n"
       "\u201ctree80\u201d \u2014 removed: 23,539, still there: 36,469"},
      {"stopped before anything went",
       Ended(Ending::kStopped, 1, 0, {Item("x", StayedFor::kStopped)}),
       "The removal was stopped before anything was removed.\n\n"
       "Not reached before the removal stopped:\n\u201cx\u201d"},
      {"errno words only where nothing better says it",
       Ended(Ending::kStayed, 1, 0, [] {
         // `Item` takes no errno, so this row sets it afterwards; its words are expected in the
         // group's heading, not beside the name.
         Stayed s = Item("n", StayedFor::kError);
         s.error = EIO;
         return std::vector<Stayed>{s};
       }()),
       "Nothing was removed.\n\n"
       "Could not be removed (Input/output error):\n\u201cn\u201d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(OutcomeText(c.outcome), c.text);
  }
}

TEST(OutcomeAlertTest, AtMostTenNamesThenHowManyMore) {
  std::vector<Stayed> stayed;
  // "l0" to "l11" is two past the limit: "l9" is the last one shown and 12 - 10 = 2 are only
  // counted.
  for (int i = 0; i < 12; ++i)
    stayed.push_back(Item("l" + std::to_string(i), StayedFor::kProtected));
  const std::string text = OutcomeText(Ended(Ending::kStayed, 12, 0, stayed));
  EXPECT_NE(text.find("\u201cl9\u201d\n\n\u2026and 2 more."), std::string::npos)
      << text;
  EXPECT_EQ(text.find("l10"), std::string::npos) << text;
}

TEST(OutcomeAlertTest, RefusalNamesEveryPathInAPersonsWords) {
  using Kind = Refusal::Kind;
  // An empty selection gets a single sentence without the usual first line, and a place in the
  // Trash gets advice in place of its path. For `kOtherPath` the reason follows the quoted path
  // after a colon.
  struct Case {
    std::vector<Refusal> refusals;
    std::string text;
  } cases[] = {
      {{{Kind::kNothingSelected, "", ""}},
       "Nothing was selected, so nothing was removed."},
      {{{Kind::kMissing, "/a", ""}, {Kind::kMissing, "/b", ""},
        {Kind::kMissing, "/c", ""}},
       "Nothing was removed.\n\nNot found:\n"
       "\u201c/a\u201d\n\u201c/b\u201d\n\u201c/c\u201d"},
      {{{Kind::kInTrash, "trash:///x", ""}},
       "Nothing was removed.\n\n"
       "Items in the Trash are removed with Empty Trash."},
      {{{Kind::kMountPoint, "/m", ""},
        {Kind::kOtherPath, "/", "the root folder cannot be removed"}},
       "Nothing was removed.\n\n"
       "A file system is mounted there:\n"
       "\u201c/m\u201d\n\n"
       "Cannot be removed:\n"
       "\u201c/\u201d: the root folder cannot be removed"},
  };
  for (const Case& c : cases) {
    const std::string text = RefusalText(c.refusals);
    EXPECT_EQ(text, c.text);
    // Checked apart from the exact match, so a command-line word copied into a row's expected text
    // still fails. The search is case-sensitive.
    for (const char* command : {"PATH", "--help", "usage"})
      EXPECT_EQ(text.find(command), std::string::npos) << text;
  }
}

}  // namespace
