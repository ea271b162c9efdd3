// The selected names inside an alert's words: escaped onto one line where
// they would otherwise break or reorder the text, left alone otherwise.
#include "AlertNames.h"

#include "Selection.h"
#include "display/AlertTextFilter.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A name as the filter sets it apart: a paragraph of its own.
std::string I(const std::string& name) {
  return "\u2068" + name + "\u2069";
}

TEST(AlertNamesTest, OnlyNamesThatCannotShowAsThemselvesNeedEscapes) {
  struct Case {
    std::string name;
    bool needs;
  } cases[] = {
      {"report.pdf", false},     {"my \"odd\" name.txt", false},
      {"back\\slash", true},    {"caf\xc3\xa9 \xe2\x9c\x93", false},
      {"a\nb", true},            {"a\tb", true},
      {"a\rb", true},            {"a\x1b[2Jb", true},
      {"a\x7f", true},           {"a\xe2\x80\xae" "b", true},  // U+202E
      {"a\xe2\x80\xa8", true},   {"bad\xff", true},  // U+2028, not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    EXPECT_EQ(NeedsEscapes(c.name), c.needs);
  }
}

TEST(AlertNamesTest, EveryOccurrenceOfEachNameIsEscapedAndNothingElse) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> names;
    std::string shown;
  } cases[] = {
      {"a forged question", "Remove report.pdf?\n\nIt stays.\nContinue?",
       {"report.pdf?\n\nIt stays.\nContinue"},
       "Remove " + I("report.pdf?\\n\\nIt stays.\\nContinue") + "?"},
      {"words beside the name keep their lines", "First\nRemove a\tb?\nx",
       {"a\tb"}, "First\nRemove " + I("a\\tb") + "?\nx"},
      {"each occurrence", "a\nb and a\nb", {"a\nb"}, I("a\\nb") + " and " + I("a\\nb")},
      {"the longer of two names at one place", "Remove x\ny\nz?",
       {"x\ny", "x\ny\nz"}, "Remove " + I("x\\ny\\nz") + "?"},
      {"a replacement is not searched again", "Remove \x1b\\?",
       {"\x1b", "x1b\\"}, "Remove " + I("\\x1b") + "\\?"},
      {"a backslash and a byte escaped read apart",
       "a\\xffb or a\xff" "b?", {"a\\xffb", "a\xff" "b"},
       I("a\\\\xffb") + " or " + I("a\\xffb") + "?"},
      {"no name in the text", "Remove the files?", {"a\nb"},
       "Remove the files?"},
      {"an empty name matches nothing", "ab", {""}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EscapeNames(c.text, c.names), c.shown);
  }
}

// The filter the host installs for a selection: the question for one
// entry and any alert quoting a name that needs escapes set the name
// apart; alerts that name no selected entry pass through as they are.
TEST(AlertNamesTest, TheFilterSetsApartEachSelectedNameInTheAlertsNamingIt) {
  const std::string hebrew =
      "2024 \u05d3\u05d5\u05d7 \u05e9\u05e0\u05ea\u05d9 final.txt";
  qdtest::TempTree tree;
  tree.File(hebrew);
  tree.File("a\nb");
  tree.File("plain.txt");
  Selection selection;
  std::string error;
  for (const char* name : {hebrew.c_str(), "a\nb", "plain.txt"})
    ASSERT_TRUE(selection.Add(tree.Path(name), &error)) << error;
  ShowSelectedNamesInAlerts(selection);
  const BPrivate::AlertTextFilter filter =
      BPrivate::SetAlertTextFilter(nullptr);
  ASSERT_TRUE(filter);
  struct Case {
    const char* what;
    std::string text, shown;
  } cases[] = {
      {"a right-to-left name in the question",
       "Are you sure you want to remove " + hebrew + "?",
       "Are you sure you want to remove " + I(hebrew) + "?"},
      {"a plain name in the question",
       "Are you sure you want to remove plain.txt?",
       "Are you sure you want to remove " + I("plain.txt") + "?"},
      {"an escaped name in the question",
       "Are you sure you want to remove a\nb?",
       "Are you sure you want to remove " + I("a\\nb") + "?"},
      {"an escaped name in another alert", "Could not remove a\nb.",
       "Could not remove " + I("a\\nb") + "."},
      {"a name not selected", "Are you sure you want to remove other.txt?",
       "Are you sure you want to remove other.txt?"},
      {"an alert naming nothing", "Remove the 3 selected entries?",
       "Remove the 3 selected entries?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filter(c.text), c.shown);
  }
}

}  // namespace
