#include "display/x11/ViewPainter.h"

#include "support/SafeText.h"
#include "display/Ellipsis.h"
#include "display/x11/ViewFrames.h"
#include "support/Translation.h"

#include <algorithm>
#include <cmath>

namespace BPrivate {

namespace {

constexpr rgb_color kBarEmpty{240, 240, 240, 255};
constexpr int kBarHeight = 16;
constexpr int kTextInset = 2;  // a status bar's texts from its ends

// Moves each channel half of its way to white: 100 becomes 100 + 155 / 2 = 177, and 255 stays. The
// result is opaque whatever alpha came in.
rgb_color Lighter(rgb_color c) {
  auto up = [](uint8 v) { return static_cast<uint8>(v + (255 - v) / 2); };
  return {up(c.red), up(c.green), up(c.blue), 255};
}

// `text` shortened with an ellipsis to `width` pixels of the painter's
// fonts.
std::string Shortened(X11Painter& painter, const std::string& text,
                      int width) {
  // Sanitizing comes first, so that the text measured and cut is the very text that gets drawn.
  return Ellipsize(
      Sanitize(text), width,
      [&painter](std::string_view t) { return painter.TextWidth(t); },
      [&painter](std::string_view t) { return painter.TextCuts(t); });
}

// Left in its frame, or right for a language written right to left.
void PaintString(X11Painter& painter, const ViewState& view,
                 const PixelRect& rect, bool rightToLeft) {
  const std::string text = Shortened(painter, view.text, rect.width);
  const int x = rightToLeft ? rect.Right() - painter.TextWidth(text) : rect.x;
  painter.DrawText(x, painter.CentredBaseline(rect), text, kBlack);
}

// `first` then `second`, a space between when both have text.
std::string Joined(const std::string& first, const std::string& second) {
  // With one side empty the sum is just the other side, so no stray space widens the text.
  if (first.empty() || second.empty()) return first + second;
  return first + " " + second;
}

// The bar fills from the side the reading starts on.
void PaintStatusBar(X11Painter& painter, const ViewState& view,
                    const PixelRect& rect, bool rightToLeft) {
  std::string trailing = Joined(view.trailingText, view.trailingLabel);
  const int barHeight = painter.Px(kBarHeight);
  const int inset = painter.Px(kTextInset);
  int barTop = rect.y + std::max(0, (rect.height - barHeight) / 2);
  if (!view.label.empty() || !view.text.empty() || !trailing.empty()) {
    PixelRect line{rect.x, rect.y, rect.width, painter.LineHeight()};
    int baseline = painter.CentredBaseline(line);
    // The labels and the trailing text stay whole; the leading text
    // gives way to them.
    const int trailingWidth = painter.TextWidth(trailing);
    const int room = rect.width - 2 * inset - trailingWidth -
                     (trailing.empty() ? 0 : painter.Px(4));
    const std::string label = view.text.empty() || view.label.empty()
                                  ? view.label
                                  : view.label + " ";
    const int labelWidth = painter.TextWidth(label);
    const std::string leading =
        label + Shortened(painter, view.text, room - labelWidth);
    const int leadingX = rightToLeft
                             ? rect.Right() - inset - painter.TextWidth(leading)
                             : rect.x + inset;
    const int trailingX = rightToLeft ? rect.x + inset
                                      : rect.Right() - inset - trailingWidth;
    painter.DrawText(leadingX, baseline, leading, kBlack);
    painter.DrawText(trailingX, baseline, trailing, kBlack);
    barTop = line.Bottom();
  }
  PixelRect bar{rect.x, barTop, rect.width,
                std::min(barHeight, rect.Bottom() - barTop)};
  painter.Bevel(bar, kShadow, kWhite);
  painter.Bevel(bar.Inset(painter.Px(1)), kDarkShadow, kLight);
  PixelRect inside = bar.Inset(painter.Px(2));
  int filled = FilledWidth(view.value, view.maxValue, inside.width);
  const int filledX = rightToLeft ? inside.Right() - filled : inside.x;
  const int emptyX = rightToLeft ? inside.x : inside.x + filled;
  painter.FillRect({filledX, inside.y, filled, inside.height}, view.barColor);
  painter.FillRect({filledX, inside.y, filled, painter.Px(1)},
                   Lighter(view.barColor));
  painter.FillRect({emptyX, inside.y, inside.width - filled, inside.height},
                   kBarEmpty);
}

}  // namespace

int FilledWidth(float value, float maxValue, int width) {
  // Written as a negated comparison so that NaN also counts as nothing filled.
  if (!(value > 0) || width <= 0) return 0;
  // A positive value against a maximum of zero, below zero or NaN shows a full bar, and this keeps
  // the division below from a zero divisor. Otherwise 25 of 100 in 187 pixels is 46.75, rounded to
  // 47.
  if (!(maxValue > 0) || value >= maxValue) return width;
  return std::clamp(static_cast<int>(std::lround(value / maxValue * static_cast<float>(width))), 0,
                    width);
}

void PaintViews(X11Painter& painter, const std::vector<ViewState>& views,
                const PixelRect& bounds) {
  painter.SetClip(bounds);
  painter.FillRect(bounds, kPanelColor);
  // clips[i]: what view i may draw on, its frame inside its parent's clip.
  std::vector<PixelRect> clips(views.size());
  std::vector<PixelRect> rects = LayOutViewFrames(
      views, painter.Scale(),
      [&painter](std::string_view t) { return painter.TextWidth(t); });
  // A language written right to left reads the window mirrored: its
  // views laid out from the right edge, as GTK and Qt lay out theirs.
  const bool rightToLeft = RightToLeftLanguage();
  if (rightToLeft) {
    for (PixelRect& rect : rects)
      rect.x = bounds.x + bounds.Right() - rect.Right();
  }
  for (size_t i = 0; i < views.size(); ++i) {
    const ViewState& view = views[i];
    const PixelRect& rect = rects[i];
    bool nested = view.parent >= 0 && static_cast<size_t>(view.parent) < i;
    clips[i] = rect.Intersect(nested ? clips[view.parent] : bounds);
    if (clips[i].IsEmpty()) continue;
    painter.SetClip(clips[i]);
    // A plain view fills with its view colour (white unless set); labels
    // and bars without one show their parent through, as controls do.
    if (view.hasViewColor || view.kind == ViewState::kPlain)
      painter.FillRect(rect, view.viewColor);
    switch (view.kind) {
      case ViewState::kPlain: break;
      case ViewState::kString:
        PaintString(painter, view, rect, rightToLeft);
        break;
      case ViewState::kStatusBar:
        PaintStatusBar(painter, view, rect, rightToLeft);
        break;
    }
  }
}

}  // namespace BPrivate
