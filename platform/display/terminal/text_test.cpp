// Making outside text safe for the terminal, and measuring it.
#include "display/terminal/TerminalBoxes.h"
#include "display/terminal/TerminalText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace BPrivate;

namespace {

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(TerminalTextTest, ColumnsAndClippingNeverSplitACharacter) {
  EXPECT_EQ(Columns("abc"), 3);
  EXPECT_EQ(Columns("\u65e5\u672c"), 4);     // wide
  EXPECT_EQ(Columns("e\u0301"), 1);          // combining accent
  EXPECT_EQ(Clip("\u65e5\u672c", 3), "\u65e5");
  EXPECT_EQ(Clip("Removing\u2026", 9), "Removing\u2026");
  EXPECT_EQ(Clip("Removing\u2026", 8), "Removing");
  EXPECT_EQ(Fit("ab", 4), "ab  ");
  EXPECT_EQ(Fit("\u65e5\u672c", 3), "\u65e5 ");
}

TEST(TerminalTextTest, WrapBreaksAtSpacesHonoursNewlinesAndCutsLongWords) {
  EXPECT_EQ(Wrap("one two three", 7),
            (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(Wrap("a\nb", 10), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Wrap("abcdefghij", 4),
            (std::vector<std::string>{"abcd", "efgh", "ij"}));
  EXPECT_EQ(Wrap("x\x1b[2J", 10), (std::vector<std::string>{"x" + kBad + "[2J"}));
  // Measured in columns: a wide character takes two.
  EXPECT_EQ(Wrap("\u65e5\u672c\u8a9e", 4),
            (std::vector<std::string>{"\u65e5\u672c", "\u8a9e"}));
}

TEST(TerminalBoxesTest, ButtonsFromTheWidestAreAllAsWideAsIt) {
  AlertModel alert;
  alert.buttons = {"OK", "Homepage"};
  alert.width = B_WIDTH_FROM_WIDEST;
  const std::vector<std::string> lines = AlertBox(alert, -1, false, 80);
  const std::string& row = lines[lines.size() - 3];
  EXPECT_NE(row.find("[ OK       ]  [ Homepage ]"), std::string::npos) << row;
  alert.width = B_WIDTH_AS_USUAL;
  const std::vector<std::string> usual = AlertBox(alert, -1, false, 80);
  EXPECT_NE(usual[usual.size() - 3].find("[ OK ]  [ Homepage ]"),
            std::string::npos);
}

TEST(TerminalBoxesTest, BoxesFitTheWidthGiven) {
  WindowSnapshot window;
  window.title = "Quelldrop";
  window.frame = BRect(100, 100, 300, 160);
  ViewState label;
  label.kind = ViewState::kString;
  label.frame = BRect(65, 0, 195, 20);
  label.text = std::string(200, 'x');
  ViewState bar;
  bar.kind = ViewState::kStatusBar;
  bar.frame = BRect(5, 20, 195, 40);
  bar.value = 7;
  bar.maxValue = 4;  // beyond the maximum: a full bar
  window.views = {label, bar};
  AlertModel alert;
  alert.title = "Quelldrop";
  alert.text = std::string(300, 'y');
  alert.buttons = {"Cancel", "Remove"};
  for (int columns : {24, 40, 79, 200}) {
    SCOPED_TRACE(columns);
    const auto windowLines = WindowBox(window, columns);
    for (const std::string& line : windowLines)
      EXPECT_LE(Columns(line), columns) << line;
    EXPECT_NE(windowLines[2].find("100%"), std::string::npos);
    EXPECT_EQ(windowLines[2].find("\u2591"), std::string::npos);
    for (const std::string& line : AlertBox(alert, 1, true, columns))
      EXPECT_LE(Columns(line), columns) << line;
  }
}

}  // namespace
