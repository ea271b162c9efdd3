// gtest first: Xlib's macros (None) would break its headers.
#include <gtest/gtest.h>

#include "display/x11/AlertLayout.h"
#include "support/SafeText.h"
#include "display/x11/ViewPainter.h"

namespace BPrivate {
namespace {

// Every code point 10 pixels wide: easy sums, same rules as a font.
int TenEach(std::string_view text) {
  int width = 0;
  for (size_t pos = 0; pos < text.size();) {
    // Moves `pos` on by at least one byte even for invalid input, so the loop ends.
    NextCodePoint(text, &pos);
    width += 10;
  }
  return width;
}

// At 10 pixels each, 31 characters fit a line, so 100 of them make three full lines and one of 7.
TEST(LayOutAlertTest, ButtonsSitBottomRightInOrderAndTheWindowFitsTheText) {
  AlertModel alert;
  alert.text = std::string(100, 'x');  // 1000 px: four lines of 310
  alert.buttons = {"Cancel", "Rename"};
  alert.type = B_STOP_ALERT;
  AlertLayout layout = LayOutAlert(alert, TenEach, 16);

  EXPECT_EQ(layout.lines.size(), 4u);
  EXPECT_FALSE(layout.strip.IsEmpty());
  EXPECT_EQ(layout.strip.x, 0);
  ASSERT_EQ(layout.buttons.size(), 2u);
  const PixelRect& cancel = layout.buttons[0];
  const PixelRect& second = layout.buttons[1];
  EXPECT_LT(cancel.Right(), second.x);
  EXPECT_EQ(cancel.y, second.y);
  EXPECT_GE(cancel.width, 75);  // the usual width at least
  int textBottom = layout.textTop + 4 * layout.lineHeight;
  EXPECT_GT(second.y, textBottom);
  // The 3 is kDefaultRing at scale 1: the default button's frame must fit inside the window too.
  EXPECT_LE(second.Bottom() + 3, layout.height);
  EXPECT_LE(second.Right() + 3, layout.width);
  // The button ends margin plus ring, 13 pixels, from the window's edge.
  EXPECT_GT(second.Right(), layout.width - 20);
  EXPECT_GE(layout.textLeft, layout.icon.Right());

  alert.text = "short";
  // One line of text lets the icon set the button row's top at 55 instead of 87, so the height
  // drops from 128 to 96.
  EXPECT_LT(LayOutAlert(alert, TenEach, 16).height, layout.height);
}

TEST(LayOutAlertTest, ButtonWidthsFollowTheWidthRule) {
  AlertModel alert;
  alert.buttons = {"OK", "A much longer label"};
  alert.width = B_WIDTH_AS_USUAL;
  // Captures `alert` by reference, so each call lays it out under the width rule set just before.
  auto widths = [&] {
    AlertLayout layout = LayOutAlert(alert, TenEach, 16);
    return std::pair(layout.buttons[0].width, layout.buttons[1].width);
  };
  // "OK" measures 20 and gets 20 of padding, which makes 40, raised here to the usual 75; the 19
  // characters of the other label make 190 + 20 = 210.
  EXPECT_EQ(widths(), std::pair(75, 210));
  alert.width = B_WIDTH_FROM_WIDEST;
  EXPECT_EQ(widths(), std::pair(210, 210));
  alert.width = B_WIDTH_FROM_LABEL;
  EXPECT_EQ(widths(), std::pair(40, 210));
}

// Values below zero or past the maximum stop at the bar's ends. With a maximum of 0, a value of 1
// fills the bar and 0 leaves it empty; a third of 100 pixels is 33.
TEST(FilledWidthTest, ClampsToTheBar) {
  struct Case {
    float value, max;
    int filled;
  } cases[] = {
      {0, 100, 0},  {2, 4, 50},   {4, 4, 100},  {9, 4, 100},
      {-1, 4, 0},   {1, 0, 100},  {0, 0, 0},    {1, 3, 33},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilledWidth(c.value, c.max, 100), c.filled)
        << c.value << "/" << c.max;
  }
}

}  // namespace
}  // namespace BPrivate
