#include "display/x11/AlertLayout.h"

#include "display/TextWrap.h"

#include <algorithm>

namespace BPrivate {

namespace {

constexpr int kStripWidth = 30;
constexpr int kIconSize = 32;
constexpr int kMargin = 10;
constexpr int kButtonGap = 10;
constexpr int kButtonPadding = 20;  // label to frame, both sides together
constexpr int kUsualButtonWidth = 75;
constexpr int kDefaultRing = 3;  // the default button's outer frame

}  // namespace

AlertLayout LayOutAlert(const AlertModel& alert, const TextMeasure& measure,
                        int lineHeight) {
  AlertLayout layout;
  layout.lineHeight = lineHeight;
  bool hasIcon = alert.type != B_EMPTY_ALERT;
  layout.textLeft = hasIcon ? kStripWidth + kIconSize : kMargin;
  layout.textTop = kMargin;
  layout.lines = WrapText(alert.text, kAlertTextWidth, measure);

  std::vector<int> widths;
  int widest = 0;
  for (const std::string& label : alert.buttons) {
    widths.push_back(measure(label) + kButtonPadding);
    widest = std::max(widest, widths.back());
  }
  for (int& w : widths) {
    switch (alert.width) {
      case B_WIDTH_FROM_WIDEST: w = std::max(widest, kUsualButtonWidth); break;
      case B_WIDTH_FROM_LABEL: break;
      case B_WIDTH_AS_USUAL: w = std::max(w, kUsualButtonWidth); break;
    }
  }
  int rowWidth = kDefaultRing;
  for (int w : widths) rowWidth += w + kButtonGap;

  layout.width = std::max(layout.textLeft + kAlertTextWidth + kMargin,
                          (hasIcon ? kStripWidth : 0) + kMargin + rowWidth);
  int textBottom =
      layout.textTop + static_cast<int>(layout.lines.size()) * lineHeight;
  int top = textBottom + kMargin + kDefaultRing;
  if (hasIcon) {
    layout.strip = {0, 0, kStripWidth, 0};
    layout.icon = {kStripWidth - kIconSize / 2 + 4, kMargin, kIconSize,
                   kIconSize};
    top = std::max(top, layout.icon.Bottom() + kMargin + kDefaultRing);
  }
  int buttonHeight = lineHeight + 12;
  int right = layout.width - kMargin - kDefaultRing;
  layout.buttons.resize(widths.size());
  for (size_t i = widths.size(); i-- > 0;) {
    layout.buttons[i] = {right - widths[i], top, widths[i], buttonHeight};
    right -= widths[i] + kButtonGap;
  }
  layout.height = top + buttonHeight + kDefaultRing + kMargin;
  layout.strip.height = layout.height;
  return layout;
}

}  // namespace BPrivate
