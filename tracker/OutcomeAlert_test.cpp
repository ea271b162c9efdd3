// The outcome alert's text: its heading, and at most ten of the lines
// with a count of the rest.
#include "OutcomeAlert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Numbered from 1, so p10 is the last line shown and p11 the first one cut.
std::vector<std::string> Lines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("p" + std::to_string(i));
  return lines;
}

// Each item leads with a newline, matching how the text under test separates its lines.
std::string Joined(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "\np" + std::to_string(i);
  return text;
}

// Ten and eleven lines sit on either side of the cap: ten get no count, eleven end in "and 1
// more".
TEST(OutcomeAlertTest, HeadingThenAtMostTenLines) {
  struct Case {
    Ending ending;
    int lines;
    std::string text;
  } cases[] = {
      {Ending::kRefused, 1, "Nothing was removed.\n" + Joined(1, 1)},
      {Ending::kStayed, 10, "Not everything was removed.\n" + Joined(1, 10)},
      {Ending::kStayed, 11,
       "Not everything was removed.\n" + Joined(1, 10) + "\nand 1 more"},
      {Ending::kStopped, 250,
       "The removal stopped.\n" + Joined(1, 10) + "\nand 240 more"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutcomeAlertText(c.ending, Lines(c.lines)), c.text) << c.lines;
  }
}

}  // namespace
