#include "display/x11/ViewPainter.h"

#include "display/x11/Palette.h"

#include <algorithm>
#include <cmath>

namespace BPrivate {

namespace {

constexpr rgb_color kBarEmpty{240, 240, 240, 255};
constexpr int kBarHeight = 16;

rgb_color Lighter(rgb_color c) {
  auto up = [](uint8 v) { return static_cast<uint8>(v + (255 - v) / 2); };
  return {up(c.red), up(c.green), up(c.blue), 255};
}

void PaintString(X11Painter& painter, const ViewState& view,
                 const PixelRect& rect) {
  painter.DrawText(rect.x, painter.CentredBaseline(rect), view.text, kBlack);
}

// `first` then `second`, a space between when both have text.
std::string Joined(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return first + second;
  return first + " " + second;
}

void PaintStatusBar(X11Painter& painter, const ViewState& view,
                    const PixelRect& rect) {
  std::string leading = Joined(view.label, view.text);
  std::string trailing = Joined(view.trailingText, view.trailingLabel);
  int barTop = rect.y + std::max(0, (rect.height - kBarHeight) / 2);
  if (!leading.empty() || !trailing.empty()) {
    PixelRect line{rect.x, rect.y, rect.width, painter.LineHeight()};
    int baseline = painter.CentredBaseline(line);
    painter.DrawText(rect.x + 2, baseline, leading, kBlack);
    painter.DrawText(rect.Right() - 2 - painter.TextWidth(trailing), baseline,
                     trailing, kBlack);
    barTop = line.Bottom();
  }
  PixelRect bar{rect.x, barTop, rect.width,
                std::min(kBarHeight, rect.Bottom() - barTop)};
  painter.Bevel(bar, kShadow, kWhite);
  painter.Bevel(bar.Inset(1), kDarkShadow, kLight);
  PixelRect inside = bar.Inset(2);
  int filled = FilledWidth(view.value, view.maxValue, inside.width);
  painter.FillRect({inside.x, inside.y, filled, inside.height},
                   view.barColor);
  painter.FillRect({inside.x, inside.y, filled, 1}, Lighter(view.barColor));
  painter.FillRect({inside.x + filled, inside.y, inside.width - filled,
                    inside.height},
                   kBarEmpty);
}

}  // namespace

int FilledWidth(float value, float maxValue, int width) {
  if (!(value > 0) || width <= 0) return 0;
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
  for (size_t i = 0; i < views.size(); ++i) {
    const ViewState& view = views[i];
    PixelRect rect = PixelRect::FromRect(view.frame);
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
      case ViewState::kString: PaintString(painter, view, rect); break;
      case ViewState::kStatusBar: PaintStatusBar(painter, view, rect); break;
    }
  }
}

}  // namespace BPrivate
