// Making outside text safe for the terminal, and measuring it.
#include "display/terminal/TerminalBoxes.h"
#include "display/terminal/TerminalPlain.h"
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
  const std::vector<std::string> lines = AlertBox(alert, -1, false, 80).lines;
  const std::string& row = lines[lines.size() - 3];
  EXPECT_NE(row.find("[ OK       ]  [ Homepage ]"), std::string::npos) << row;
  alert.width = B_WIDTH_AS_USUAL;
  const std::vector<std::string> usual = AlertBox(alert, -1, false, 80).lines;
  EXPECT_NE(usual[usual.size() - 3].find("[ OK ]  [ Homepage ]"),
            std::string::npos);
}

// The progress window's shape: a caption (none when empty) and a name
// in a row, a bar of `maxValue` at `value` below them.
WindowSnapshot Progress(const std::string& caption, const std::string& name,
                        float value, float maxValue) {
  WindowSnapshot window;
  window.title = "Sample";
  window.frame = BRect(100, 100, 300, 160);
  ViewState label;
  label.kind = ViewState::kString;
  label.frame = BRect(5, 0, 65, 20);
  label.text = caption;
  if (!caption.empty()) window.views.push_back(label);
  label.frame = BRect(65, 0, 195, 20);
  label.text = name;
  window.views.push_back(label);
  ViewState bar;
  bar.kind = ViewState::kStatusBar;
  bar.frame = BRect(5, 20, 195, 40);
  bar.value = value;
  bar.maxValue = maxValue;
  window.views.push_back(bar);
  return window;
}

TEST(TerminalBoxesTest, BoxesFitTheWidthGiven) {
  // Beyond the maximum: a full bar.
  const WindowSnapshot window = Progress("", std::string(200, 'x'), 7, 4);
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
    for (const std::string& line : AlertBox(alert, 1, true, columns).lines)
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
    std::vector<std::string> box = AlertBox(alert, 1, false, 60).lines;
    box.pop_back();  // the hint line below the box
    for (const std::string& line : box)
      EXPECT_EQ(TextColumns(line), TextColumns(box[0])) << line;
  }
}

}  // namespace

namespace {

// At any size the alert is either whole (every word of its text and
// every button within the rows and columns) or not whole and then says
// what size would show it; it never leaves out part of the text
// silently, and nothing is wider or taller than the terminal.
TEST(TerminalBoxesTest, AnAlertIsWholeOrSaysWhatSizeShowsIt) {
  AlertModel alert;
  alert.title = "Sample";
  alert.text = "Are you sure you want to rename notes.txt? It happens at "
               "once. Use it with caution.";
  alert.buttons = {"Cancel", "Rename"};
  for (int columns = 4; columns <= 90; ++columns) {
    for (int rows : {1, 2, 3, 5, 7, 9, 12, 24}) {
      SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
      const AlertPicture picture = AlertBox(alert, 1, false, columns, rows);
      std::string all;
      for (const std::string& line : picture.lines) {
        EXPECT_LE(TextColumns(line), columns) << line;
        all += line + "\n";
      }
      EXPECT_LE(static_cast<int>(picture.lines.size()), rows) << all;
      // The text's words, found wherever its lines break.
      std::string words;
      for (const std::string& line : picture.lines)
        words += line.substr(0, line.find("\u2502", 3)) + " ";
      const bool readable = words.find("Use") != std::string::npos &&
                            words.find("caution.") != std::string::npos &&
                            words.find("Are") != std::string::npos;
      const bool buttons = all.find("[ Cancel ]") != std::string::npos &&
                           all.find("[ Rename ]") != std::string::npos;
      if (picture.whole) {
        EXPECT_TRUE(readable && buttons) << all;
      } else {
        EXPECT_FALSE(buttons) << all;
        EXPECT_NE(all.find("Ter"), std::string::npos) << all;
      }
    }
  }
  // The usual box needs 53 columns with the margin; its text takes two
  // lines there and at 80 columns, four at 30, so with the frame, the
  // buttons and the margin 6 lines do at 53 or 80 columns, 8 at 30.
  struct Case {
    int columns, rows;
    bool whole;
    const char* said;
  } cases[] = {
      {79, 1, false, "make it 80x6 or larger"},
      {79, 5, true, nullptr},
      {29, 6, false, "make it 53x6 or larger"},
      {29, 7, true, nullptr},
      {11, 24, false, "Terminal too"},
      {8, 2, false, "Terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const AlertPicture picture = AlertBox(alert, 1, false, c.columns, c.rows);
    EXPECT_EQ(picture.whole, c.whole);
    std::string all;
    for (const std::string& line : picture.lines)
      for (char b : line + " ")
        if (static_cast<unsigned char>(b) >= 0x20) all += b;  // no styles
    if (c.said != nullptr) {
      EXPECT_NE(all.find(c.said), std::string::npos) << all;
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
  const std::vector<std::string> box = AlertBox(alert, 0, true, 80).lines;
  // The top border, one blank row, the two lines, one blank row, the
  // button, the bottom border and the keys.
  ASSERT_EQ(box.size(), 8u);
  EXPECT_NE(box[2].find("First line."), std::string::npos);
  EXPECT_NE(box[3].find("Second line."), std::string::npos);
  EXPECT_EQ(box[4].find_first_not_of(" \u2502"), std::string::npos) << box[4];
  EXPECT_NE(box[5].find("ontinue ]"), std::string::npos) << box[5];
}

// The progress window's row: the caption, then one space, then the
// name. The box takes the terminal's width (up to a limit), the caption
// is never cut, the name is cut only where the box ends, and where too
// little of it would show it moves to a line of its own.
TEST(TerminalBoxesTest, TheCaptionIsWholeAndOneSpaceBeforeTheName) {
  const std::string caption = "Removing\u2026";
  struct Case {
    int columns;
    const char* name;
    const char* row;  // the caption's row, inside the frame, trimmed
    const char* below;  // the next row, trimmed; null: the bar's
    int boxColumns;
  } cases[] = {
      {79, "f00041", "Removing\u2026 f00041", nullptr, 79},
      {29, "f00307", "Removing\u2026 f00307", nullptr, 29},
      {39, "a-name-that-is-long-enough.txt", "Removing\u2026 a-name-that-is-long-eno\u2026",
       nullptr, 39},
      {79, "a-name-that-is-long-enough-to-need-most-of-the-box.txt",
       "Removing\u2026 a-name-that-is-long-enough-to-need-most-of-the-box.txt",
       nullptr, 79},
      {15, "f00307", "Removing\u2026", "f00307", 15},
      {200, "f00041", "Removing\u2026 f00041", nullptr, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " " + c.name);
    const std::vector<std::string> lines =
        WindowBox(Progress(caption, c.name, 0, 100), c.columns);
    ASSERT_GE(lines.size(), 4u);
    for (const std::string& line : lines)
      EXPECT_EQ(TextColumns(line), c.boxColumns) << line;
    const auto inside = [](const std::string& line) {
      // Between "\u2502 " and " \u2502", without the blanks around.
      std::string text = line.substr(4, line.size() - 8);
      text.erase(0, text.find_first_not_of(' '));
      text.erase(text.find_last_not_of(' ') + 1);
      return text;
    };
    EXPECT_EQ(inside(lines[1]), c.row);
    if (c.below != nullptr) {
      EXPECT_EQ(inside(lines[2]), c.below);
    }
  }
}

}  // namespace

namespace {

// The first-strong isolates that set a name apart in an alert's text
// are not drawn: a terminal lays the name out itself, and the marks
// would show as U+FFFD or stray glyphs. Other bidi marks still are.
TEST(TerminalBoxesTest, IsolatesAroundNamesAreNotDrawn) {
  AlertModel alert;
  alert.title = "Sample";
  alert.text = "Remove \u2068\u05D3\u05D5\u05D7 2024.txt\u2069 and "
               "\u2068notes.txt\u2069?";
  alert.buttons = {"Cancel", "Remove"};
  std::string box;
  for (const std::string& line : AlertBox(alert, 1, false, 79).lines)
    box += line;
  std::string plain;
  for (const std::string& line : PlainAlert(alert, 1, false, 79))
    plain += line;
  for (const std::string& shown : {box, plain}) {
    EXPECT_NE(shown.find("Remove \u05D3\u05D5\u05D7 2024.txt and notes.txt?"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("\u2068"), std::string::npos);
    EXPECT_EQ(shown.find("\u2069"), std::string::npos);
    EXPECT_EQ(shown.find(kBad), std::string::npos);
  }
  EXPECT_EQ(WithoutIsolates("a\u202Eb\u2068c"), "a\u202Ebc");
}

}  // namespace
