#include "display/x11/ViewFrames.h"

#include "display/DisplayText.h"

#include <algorithm>

namespace BPrivate {

namespace {

bool SameRow(const PixelRect& a, const PixelRect& b) {
  return a.y < b.Bottom() && b.y < a.Bottom();
}

}  // namespace

std::vector<PixelRect> LayOutViewFrames(const std::vector<ViewState>& views,
                                        double scale,
                                        const TextMeasure& measure) {
  std::vector<PixelRect> rects;
  rects.reserve(views.size());
  for (const ViewState& view : views)
    rects.push_back(PixelRect::FromRect(view.frame, scale));
  for (size_t i = 0; i < views.size(); ++i) {
    if (views[i].kind != ViewState::kString || views[i].text.empty()) continue;
    PixelRect& label = rects[i];
    int right = label.x + measure(Sanitize(views[i].text));
    const int parent = views[i].parent;
    if (parent >= 0 && static_cast<size_t>(parent) < i)
      right = std::min(right, rects[parent].Right());
    if (right <= label.Right()) continue;
    for (size_t j = 0; j < views.size(); ++j) {
      PixelRect& next = rects[j];
      if (j == i || views[j].kind != ViewState::kString ||
          views[j].parent != parent || !SameRow(label, next) ||
          next.x < label.Right() || next.x >= right)
        continue;
      next.width = std::max(0, next.Right() - right);
      next.x = right;
    }
    label.width = right - label.x;
  }
  return rects;
}

}  // namespace BPrivate
