// Making outside text safe for the terminal, and measuring it.
#include "display/terminal/TerminalBoxes.h"
#include "display/terminal/TerminalText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace BPrivate;

namespace {

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(TerminalTextTest, ColumnsAndClippingNeverSplitACharacter) {
  EXPECT_EQ(TextColumns("abc"), 3);
  EXPECT_EQ(TextColumns("\u65e5\u672c"), 4);     // wide
  EXPECT_EQ(TextColumns("e\u0301"), 1);          // combining accent
  EXPECT_EQ(Clip("\u65e5\u672c", 3), "\u65e5");
  EXPECT_EQ(Clip("Working\u2026", 8), "Working\u2026");
  EXPECT_EQ(Clip("Working\u2026", 7), "Working");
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
  window.title = "Sample";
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
  alert.title = "Sample";
  alert.text = std::string(300, 'y');
  alert.buttons = {"Cancel", "Rename"};
  for (int columns : {24, 40, 79, 200}) {
    SCOPED_TRACE(columns);
    const auto windowLines = WindowBox(window, columns);
    for (const std::string& line : windowLines)
      EXPECT_LE(TextColumns(line), columns) << line;
    EXPECT_NE(windowLines[2].find("100%"), std::string::npos);
    EXPECT_EQ(windowLines[2].find("\u2591"), std::string::npos);
    for (const std::string& line : AlertBox(alert, 1, true, columns))
      EXPECT_LE(TextColumns(line), columns) << line;
  }
}

// The columns the C library gives, which terminals draw by too.
TEST(TerminalTextTest, ColumnsAreTheCLibrarys) {
  struct Case {
    const char* text;
    int columns;
  } cases[] = {
      {"\U0001F680 launch", 9},             // emoji: two
      {"\u2615", 2},                        // hot beverage: wide
      {"\u0928\u092E\u0938\u094D\u0924\u0947", 4},  // virama, vowel sign: none
      {"\u4e2d\u6587\u5b57\u7b26.txt", 12},
      {"\u0645\u0644\u0641", 3},            // Arabic
      {"e\u0301", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextColumns(c.text), c.columns);
  }
}

// Whatever a name holds, every line of its box is as wide as the others.
TEST(TerminalBoxesTest, BordersStayInLineForNamesInAnyScript) {
  for (const char* name :
       {"\U0001F680.txt", "\u2615 coffee", "\u0928\u092E\u0938\u094D\u0924\u0947",
        "\u4e2d\u6587\u5b57\u7b26.txt", "\u0645\u0644\u0641.txt",
        "Ein_sehr_langer_Dateiname_der_nicht_passt_und_weiter_geht.txt"}) {
    SCOPED_TRACE(name);
    WindowSnapshot window;
    window.title = name;
    window.frame = BRect(0, 0, 199, 59);
    ViewState label;
    label.kind = ViewState::kString;
    label.frame = BRect(65, 0, 195, 20);
    label.text = name;
    window.views.push_back(label);
    const std::vector<std::string> lines = WindowBox(window, 30);
    // Cut names end in an ellipsis where the label ends.
    if (TextColumns(name) > 20) {
      EXPECT_NE(lines[1].find("\u2026 \u2502"), std::string::npos) << lines[1];
    }
    for (const std::string& line : lines)
      EXPECT_EQ(TextColumns(line), TextColumns(lines[0])) << line;
    AlertModel alert;
    alert.title = name;
    alert.text = name;
    alert.buttons = {name, "OK"};
    std::vector<std::string> box = AlertBox(alert, 1, false, 60);
    box.pop_back();  // the hint line below the box
    for (const std::string& line : box)
      EXPECT_EQ(TextColumns(line), TextColumns(box[0])) << line;
  }
}

}  // namespace

namespace {

// At any size the buttons are whole on screen, or one line says the
// terminal is too narrow; nothing is wider than the terminal.
TEST(TerminalBoxesTest, ButtonsStayWholeAtAnySize) {
  AlertModel alert;
  alert.title = "Sample";
  alert.text = "Are you sure you want to rename notes.txt?";
  alert.buttons = {"Cancel", "Rename"};
  for (int columns = 8; columns <= 60; ++columns) {
    for (int rows : {7, 9, 12, 24}) {
      SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
      const std::vector<std::string> lines =
          AlertBox(alert, 1, false, columns, rows);
      std::string all;
      for (const std::string& line : lines) {
        EXPECT_LE(TextColumns(line), columns) << line;
        all += line + "\n";
      }
      if (columns < 14) {  // "[ Rename ]" and the frame: 14 columns
        EXPECT_EQ(lines.size(), 1u);
        EXPECT_NE(all.find("Too"), std::string::npos) << all;
        continue;
      }
      EXPECT_LE(static_cast<int>(lines.size()), rows) << all;
      EXPECT_NE(all.find("[ Cancel ]"), std::string::npos) << all;
      EXPECT_NE(all.find("[ Rename ]"), std::string::npos) << all;
      EXPECT_NE(all.find("Are you"), std::string::npos) << all;
    }
  }
}

// What the keys line says, in plain ASCII, for one button and for
// several; a text that ends in line feeds gets no rows for them.
TEST(TerminalBoxesTest, TheKeysAreNamedInASCIIAndTrailingLineFeedsMakeNoRows) {
  struct Case {
    std::vector<std::string> buttons;
    bool initials;
    const char* keys;
  } cases[] = {
      {{"Continue"}, true,
       "Left/Right/Tab move, Enter chooses, 1 or initial, Esc dismisses"},
      {{"Cancel", "Remove"}, false,
       "Left/Right/Tab move, Enter chooses, 1-2, Esc dismisses"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const std::string hint = KeysHint(c.buttons.size(), c.initials);
    EXPECT_EQ(hint, c.keys);
    EXPECT_TRUE(std::all_of(hint.begin(), hint.end(), [](char b) {
      return static_cast<unsigned char>(b) < 0x80;
    }));
  }

  AlertModel alert;
  alert.title = "Notice";
  alert.text = "First line.\nSecond line.\n\n";
  alert.buttons = {"Continue"};
  const std::vector<std::string> box = AlertBox(alert, 0, true, 80);
  // The top border, one blank row, the two lines, one blank row, the
  // button, the bottom border and the keys.
  ASSERT_EQ(box.size(), 8u);
  EXPECT_NE(box[2].find("First line."), std::string::npos);
  EXPECT_NE(box[3].find("Second line."), std::string::npos);
  EXPECT_EQ(box[4].find_first_not_of(" \u2502"), std::string::npos) << box[4];
  EXPECT_NE(box[5].find("ontinue ]"), std::string::npos) << box[5];
}

}  // namespace
