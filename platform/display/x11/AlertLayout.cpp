/*
 * Works in one pass from top to bottom: the text is wrapped first, then button widths decide the
 * alert's width, and the lower of text and icon decides where the button row starts. Everything is
 * placed left to right, and a right-to-left alert is flipped only at the end, once the final width
 * is known.
 */
#include "display/x11/AlertLayout.h"

#include "display/TextWrap.h"

#include <algorithm>
#include <cmath>

namespace BPrivate {

namespace {

constexpr int kStripWidth = 30;
constexpr int kIconSize = 32;
constexpr int kMargin = 10;
constexpr int kButtonGap = 10;
constexpr int kButtonPadding = 20;  // label to frame, both sides together
constexpr int kUsualButtonWidth = 75;
constexpr int kButtonAboveText = 12;  // a button's height over a line's

}  // namespace

AlertLayout LayOutAlert(const AlertModel& alert, const TextMeasure& measure,
                        int lineHeight, double scale, const TextCuts& cuts) {
  const auto px = [scale](int units) {
    return static_cast<int>(std::lround(units * scale));
  };
  const int stripWidth = px(kStripWidth);
  const int iconSize = px(kIconSize);
  const int margin = px(kMargin);
  const int buttonGap = px(kButtonGap);
  const int buttonPadding = px(kButtonPadding);
  const int usualButtonWidth = px(kUsualButtonWidth);
  const int ring = px(kDefaultRing);
  const int textWidth = px(kAlertTextWidth);
  AlertLayout layout;
  layout.lineHeight = lineHeight;
  bool hasIcon = alert.type != B_EMPTY_ALERT;
  layout.textLeft = hasIcon ? stripWidth + iconSize : margin;
  layout.textTop = margin;
  layout.lines = WrapText(alert.text, textWidth, measure, cuts);

  std::vector<int> widths;
  int widest = 0;
  for (const std::string& label : alert.buttons) {
    widths.push_back(measure(label) + buttonPadding);
    widest = std::max(widest, widths.back());
  }
  // A second pass, because the widest button is known only after all labels are measured. At scale
  // 1, labels of 40 and 90 give 60 and 110 with padding; B_WIDTH_FROM_WIDEST makes both 110,
  // B_WIDTH_AS_USUAL makes them 75 and 110.
  for (int& w : widths) {
    switch (alert.width) {
      case B_WIDTH_FROM_WIDEST: w = std::max(widest, usualButtonWidth); break;
      case B_WIDTH_FROM_LABEL: break;
      case B_WIDTH_AS_USUAL: w = std::max(w, usualButtonWidth); break;
    }
  }
  int rowWidth = ring;
  for (int w : widths) rowWidth += w + buttonGap;

  layout.width = std::max(layout.textLeft + textWidth + margin,
                          (hasIcon ? stripWidth : 0) + margin + rowWidth);
  int textBottom =
      layout.textTop + static_cast<int>(layout.lines.size()) * lineHeight;
  int top = textBottom + margin + ring;
  if (hasIcon) {
    layout.strip = {0, 0, stripWidth, 0};
    // The icon straddles the strip's right edge: at scale 1 it spans 18 to 50, and the text starts
    // at 62.
    layout.icon = {stripWidth - iconSize / 2 + px(4), margin, iconSize,
                   iconSize};
    top = std::max(top, layout.icon.Bottom() + margin + ring);
  }
  int buttonHeight = lineHeight + px(kButtonAboveText);
  int right = layout.width - margin - ring;
  layout.buttons.resize(widths.size());
  // Placed from the right edge backwards, so the last button ends up rightmost; with no buttons
  // the loop does nothing.
  for (size_t i = widths.size(); i-- > 0;) {
    layout.buttons[i] = {right - widths[i], top, widths[i], buttonHeight};
    right -= widths[i] + buttonGap;
  }
  layout.height = top + buttonHeight + ring + margin;
  // Without an icon the strip's width stays 0, so it still counts as empty.
  layout.strip.height = layout.height;
  layout.textRight = layout.textLeft + textWidth;
  if (alert.rightToLeft) {
    const auto mirror = [&layout](PixelRect& r) {
      if (!r.IsEmpty()) r.x = layout.width - r.x - r.width;
    };
    mirror(layout.strip);
    mirror(layout.icon);
    for (PixelRect& button : layout.buttons) mirror(button);
    // Must read textLeft before the next line overwrites it.
    layout.textRight = layout.width - layout.textLeft;
    layout.textLeft = layout.textRight - textWidth;
    layout.rightToLeft = true;
  }
  return layout;
}

}  // namespace BPrivate
