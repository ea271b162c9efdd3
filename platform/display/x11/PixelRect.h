// PixelRect: a rectangle in whole pixels, origin and size, as X wants
// it. Empty when either side is zero or less.
#pragma once

#include <Rect.h>

#include <algorithm>
#include <cmath>

namespace BPrivate {

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  int Right() const { return x + width; }    // one past the last column
  int Bottom() const { return y + height; }  // one past the last row
  bool Contains(int px, int py) const {
    return px >= x && py >= y && px < Right() && py < Bottom();
  }
  PixelRect Inset(int d) const {
    return {x + d, y + d, width - 2 * d, height - 2 * d};
  }
  PixelRect Intersect(const PixelRect& o) const {
    int l = std::max(x, o.x), t = std::max(y, o.y);
    int r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
  }
  bool operator==(const PixelRect&) const = default;

  // The pixels a BRect covers (its edges are inclusive) on a screen
  // with `scale` pixels to the rectangle's unit.
  static PixelRect FromRect(const BRect& r, double scale = 1) {
    const auto px = [scale](double v) {
      return static_cast<int>(std::lround(v * scale));
    };
    int l = px(r.left);
    int t = px(r.top);
    return {l, t, px(r.right + 1.0) - l, px(r.bottom + 1.0) - t};
  }
};

}  // namespace BPrivate
