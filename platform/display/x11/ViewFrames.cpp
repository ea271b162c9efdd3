#include "display/x11/ViewFrames.h"

#include "support/SafeText.h"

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
    // The nearest label to the right on the same row. Frames side by
    // side share their edge column (a frame's edges are inclusive), so
    // the neighbour may begin inside this label's last column.
    PixelRect* next = nullptr;
    for (size_t j = 0; j < views.size(); ++j) {
      if (j != i && views[j].kind == ViewState::kString &&
          views[j].parent == views[i].parent && SameRow(label, rects[j]) &&
          rects[j].x > label.x && (next == nullptr || rects[j].x < next->x))
        next = &rects[j];
    }
    if (next == nullptr) continue;
    // A space's width keeps the texts apart, as the frames' own gap did.
    const int right = std::min(
        label.x + measure(Sanitize(views[i].text)) + measure(" "), next->Right());
    if (right <= label.Right()) continue;
    label.width = right - label.x;
    if (next->x < right) {
      next->width = next->Right() - right;
      next->x = right;
    }
  }
  return rects;
}

}  // namespace BPrivate
