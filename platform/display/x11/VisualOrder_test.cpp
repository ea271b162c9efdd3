// gtest first: Xlib's macros (None) would break its headers.
#include <gtest/gtest.h>

#include "display/x11/VisualOrder.h"
#include "support/SafeText.h"

namespace BPrivate {
namespace {

TEST(VisualOrderTest, LinesReadInTheOrderTheBidirectionalAlgorithmGives) {
  // Arabic: meem, lam, feh ("file"); Hebrew: alef with qamats, bet.
  struct Case {
    const char* name;
    const char* logical;
    const char* visual;
  } cases[] = {
      {"left to right alone", "notes.txt", "notes.txt"},
      {"a right-to-left word", "\u0645\u0644\u0641", "\u0641\u0644\u0645"},
      {"a right-to-left name is a right-to-left paragraph",
       "\u0645\u0644\u0641.txt", "txt.\u0641\u0644\u0645"},
      {"inside a left-to-right line, two words and the space between are "
       "one run",
       "Zu \u0645\u0644 \u0641\u064A x", "Zu \u064A\u0641 \u0644\u0645 x"},
      {"a right-to-left name inside a left-to-right question",
       "remove \u0645\u0644\u0641.txt?", "remove \u0641\u0644\u0645.txt?"},
      {"digits keep their order among right-to-left letters",
       "\u0645\u0644\u0641 123", "123 \u0641\u0644\u0645"},
      {"brackets mirror in right-to-left text",
       "\u0645\u0644\u0641 (2)", "(2) \u0641\u0644\u0645"},
      {"a bracket pair around right-to-left text",
       "\u0645 (\u0644\u0641)", "(\u0641\u0644) \u0645"},
      {"a mark stays after its base", "\u05D0\u05B8\u05D1",
       "\u05D1\u05D0\u05B8"},
      {"no strong character at all", "123 (4)", "123 (4)"},
      {"CJK", "\u4e2d\u6587", "\u4e2d\u6587"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisualOrder(c.logical), c.visual);
  }
}

TEST(VisualOrderTest, RunsCoverTheLineOnceWithTheirLevels) {
  const std::string line = "ab \u0645\u0644 12 \u0641 cd";
  std::vector<BidiRun> runs = VisualRuns(line);
  // "ab " | the right-to-left stretch seen reversed: feh, " ", 12, " ",
  // meem lam | " cd"
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].level, 0);
  EXPECT_EQ(runs[1].level, 1);
  EXPECT_EQ(runs[2].level, 2);  // the digits, inside the right-to-left run
  EXPECT_EQ(runs[3].level, 1);
  EXPECT_EQ(runs[4].level, 0);
  size_t covered = 0;
  for (const BidiRun& run : runs) covered += run.end - run.begin;
  EXPECT_EQ(covered, line.size());
  EXPECT_EQ(line.substr(runs[2].begin, runs[2].end - runs[2].begin), "12");
  EXPECT_LT(runs[3].begin, runs[1].begin);  // meem lam come first in memory
}

// A name between a first-strong isolate and its closing mark is a
// paragraph of its own inside the line: it reads as it reads alone,
// whatever the direction of the words around it.
TEST(VisualOrderTest, AnIsolatedNameReadsAsItDoesAlone) {
  for (const char* name :
       {"2024 \u05d3\u05d5\u05d7 \u05e9\u05e0\u05ea\u05d9 final.txt",
        "\u0645\u0644\u0641 2 (copy).txt", "notes \u05d0\u05d1.txt"}) {
    SCOPED_TRACE(name);
    const std::string alone = VisualOrder(name);
    EXPECT_EQ(WithoutIsolates(VisualOrder(std::string("remove \u2068") + name +
                                       "\u2069?")),
              "remove " + alone + "?");
    // In a right-to-left sentence, too.
    EXPECT_EQ(WithoutIsolates(VisualOrder(std::string("\u05de\u05d7\u05e7 "
                                                   "\u2068") +
                                       name + "\u2069")),
              alone + " \u05e7\u05d7\u05de");
  }
}

}  // namespace
}  // namespace BPrivate
