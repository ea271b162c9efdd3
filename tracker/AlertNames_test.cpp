// The selected names inside an alert's words: escaped onto one line where
// they would otherwise break or reorder the text, left alone otherwise.
#include "AlertNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
       "Remove report.pdf?\\n\\nIt stays.\\nContinue?"},
      {"words beside the name keep their lines", "First\nRemove a\tb?\nx",
       {"a\tb"}, "First\nRemove a\\tb?\nx"},
      {"each occurrence", "a\nb and a\nb", {"a\nb"}, "a\\nb and a\\nb"},
      {"the longer of two names at one place", "Remove x\ny\nz?",
       {"x\ny", "x\ny\nz"}, "Remove x\\ny\\nz?"},
      {"a replacement is not searched again", "Remove \x1b\\?",
       {"\x1b", "x1b\\"}, "Remove \\x1b\\?"},
      {"a backslash and a byte escaped read apart",
       "a\\xffb or a\xff" "b?", {"a\\xffb", "a\xff" "b"},
       "a\\\\xffb or a\\xffb?"},
      {"no name in the text", "Remove the files?", {"a\nb"},
       "Remove the files?"},
      {"an empty name matches nothing", "ab", {""}, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EscapeNames(c.text, c.names), c.shown);
  }
}

}  // namespace
