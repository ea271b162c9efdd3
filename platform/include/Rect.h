// BRect: a rectangle whose edges are inclusive, so the frame
// (100, 100, 300, 160) covers 201 x 61 pixels.
#pragma once

#include <Point.h>

struct BRect {
  float left = 0;
  float top = 0;
  // With right and bottom at -1 a default rectangle is empty: 0 <= -1 fails, so IsValid() is
  // false.
  float right = -1;
  float bottom = -1;

  constexpr BRect() = default;
  constexpr BRect(float l, float t, float r, float b)
      : left(l), top(t), right(r), bottom(b) {}
  constexpr BRect(BPoint leftTop, BPoint rightBottom)
      : left(leftTop.x), top(leftTop.y), right(rightBottom.x),
        bottom(rightBottom.y) {}

  BPoint LeftTop() const { return {left, top}; }
  // The distance between the edges, one less than the pixels covered: 100 to 300 gives 200, for
  // 201 columns.
  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  bool IsValid() const { return left <= right && top <= bottom; }
  // Shifts all four edges by the same difference, so the size stays.
  void OffsetTo(BPoint p) { OffsetBy(p.x - left, p.y - top); }
  void OffsetTo(float x, float y) { OffsetTo(BPoint(x, y)); }
  void OffsetBy(float dx, float dy) {
    left += dx; right += dx; top += dy; bottom += dy;
  }
  bool operator==(const BRect&) const = default;
};
