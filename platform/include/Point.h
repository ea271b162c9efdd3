// BPoint: a point in a coordinate space, x then y.
#pragma once

struct BPoint {
  float x = 0;
  float y = 0;

  constexpr BPoint() = default;
  constexpr BPoint(float px, float py) : x(px), y(py) {}
  void Set(float px, float py) { x = px; y = py; }
  bool operator==(const BPoint&) const = default;
  BPoint operator+(const BPoint& o) const { return {x + o.x, y + o.y}; }
  BPoint operator-(const BPoint& o) const { return {x - o.x, y - o.y}; }
};
