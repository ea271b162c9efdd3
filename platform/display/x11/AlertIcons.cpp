/*
 * Paints each alert icon as a stack of filled shapes, from back to front: drop shadow, edge, face,
 * then the symbol. PaintAlertIcon picks the painter for the alert's type, and the painters give
 * their shapes in grid units, which Unit, Pt and At turn into pixels inside the box. Later shapes
 * cover earlier ones, so the order of the calls is part of the picture.
 */
#include "display/x11/AlertIcons.h"


#include <cmath>
#include <iterator>

namespace BPrivate {

namespace {

// The icons' drop shadow is black, not the bevels' grey.
constexpr rgb_color kDrop = kBlack;
constexpr rgb_color kBlue{40, 90, 200, 255};
constexpr rgb_color kYellow{250, 210, 40, 255};
constexpr rgb_color kYellowEdge{170, 130, 0, 255};
constexpr rgb_color kRed{210, 30, 30, 255};
constexpr rgb_color kDarkRed{120, 0, 0, 255};
constexpr rgb_color kGrey{120, 120, 120, 255};

// The icons are drawn on a grid of 32 units, scaled to the box.
int Unit(const PixelRect& box, int v) {
  // Rounds to the nearest pixel: in a box 48 wide, 5 units are 7.5 and become 8. Heights are
  // scaled by the width too, so the box is expected to be square.
  return static_cast<int>(std::lround(v * box.width / 32.0));
}

XPoint Pt(const PixelRect& box, int x, int y) {
  // Xlib's XPoint holds shorts, hence the casts.
  return {static_cast<short>(box.x + Unit(box, x)),
          static_cast<short>(box.y + Unit(box, y))};
}

PixelRect At(const PixelRect& box, int x, int y, int w, int h) {
  // Scales both edges and subtracts, rather than scaling the size, so shapes that meet on the grid
  // also meet in pixels. In a box 48 wide, x 13 with w 5 runs from 20 to 27, 7 wide, where scaling
  // the 5 alone would give 8.
  const int l = Unit(box, x), t = Unit(box, y);
  return {box.x + l, box.y + t, Unit(box, x + w) - l, Unit(box, y + h) - t};
}

// An octagon in `box` inset by `d` pixels, as eight points.
void Octagon(const PixelRect& box, int d, XPoint* points) {
  int l = box.x + d, t = box.y + d;
  int r = box.Right() - d, b = box.Bottom() - d;
  // Each corner cuts off three tenths of the inset width, rounded down: a span of 31 gives 93 / 10
  // = 9. The same cut is used along the vertical sides.
  int c = (r - l) * 3 / 10;
  XPoint p[8] = {{short(l + c), short(t)}, {short(r - c), short(t)},
                 {short(r), short(t + c)}, {short(r), short(b - c)},
                 {short(r - c), short(b)}, {short(l + c), short(b)},
                 {short(l), short(b - c)}, {short(l), short(t + c)}};
  std::copy(std::begin(p), std::end(p), points);
}

void PaintInfo(X11Painter& painter, const PixelRect& box) {
  painter.FillEllipse(At(box, 1, 1, 31, 31), kDrop);
  painter.FillEllipse(At(box, 0, 0, 30, 30), kWhite);
  // Two units in from the white disc on every side, which leaves a white rim.
  painter.FillEllipse(At(box, 2, 2, 26, 26), kBlue);
  painter.FillEllipse(At(box, 13, 6, 5, 5), kWhite);
  painter.FillRect(At(box, 13, 13, 5, 11), kWhite);
  // Serif at the top left of the stem; the next rectangle is the foot, wider than the stem on both
  // sides.
  painter.FillRect(At(box, 11, 13, 2, 2), kWhite);
  painter.FillRect(At(box, 11, 22, 9, 2), kWhite);
}

void PaintIdea(X11Painter& painter, const PixelRect& box) {
  painter.FillEllipse(At(box, 5, 1, 23, 23), kDrop);
  painter.FillEllipse(At(box, 4, 0, 22, 22), kYellowEdge);
  painter.FillEllipse(At(box, 5, 1, 20, 20), kYellow);
  painter.FillRect(At(box, 10, 21, 10, 7), kGrey);
  // Two white lines across the grey base suggest the screw thread of a bulb.
  painter.FillRect(At(box, 10, 23, 10, 1), kWhite);
  painter.FillRect(At(box, 10, 25, 10, 1), kWhite);
  painter.FillRect(At(box, 12, 28, 6, 2), kGrey);
}

void PaintWarning(X11Painter& painter, const PixelRect& box) {
  // `inset` lowers the tip by its full amount but raises the base by half of it. An inset of 3
  // turns (15,1), (30,29), (0,29) into (15,4), (27,28), (3,28), leaving the edge colour showing
  // all round.
  auto triangle = [&](int dx, int dy, int inset, rgb_color color) {
    XPoint p[3] = {Pt(box, 15 + dx, 1 + dy + inset),
                   Pt(box, 30 + dx - inset, 29 + dy - inset / 2),
                   Pt(box, dx + inset, 29 + dy - inset / 2)};
    painter.FillPolygon(p, 3, color);
  };
  triangle(1, 1, 0, kDrop);
  triangle(0, 0, 0, kYellowEdge);
  triangle(0, 0, 3, kYellow);
  painter.FillRect(At(box, 14, 10, 3, 11), kDrop);
  painter.FillRect(At(box, 14, 23, 3, 3), kDrop);
}

void PaintStop(X11Painter& painter, const PixelRect& box) {
  XPoint points[8];
  Octagon(At(box, 1, 1, 31, 31), 0, points);
  painter.FillPolygon(points, 8, kDrop);
  Octagon(At(box, 0, 0, 31, 31), 0, points);
  painter.FillPolygon(points, 8, kDarkRed);
  // Insets of 1 and 3 units leave a dark red edge one unit wide and a white ring two units wide
  // around the red face.
  Octagon(At(box, 0, 0, 31, 31), Unit(box, 1), points);
  painter.FillPolygon(points, 8, kWhite);
  Octagon(At(box, 0, 0, 31, 31), Unit(box, 3), points);
  painter.FillPolygon(points, 8, kRed);
  // A raised hand: four fingers, a thumb, the palm.
  static constexpr int kFingerTops[] = {9, 7, 7, 9};
  // Fingers start at 10, 13, 16 and 19, two units wide with a gap of one, so the last ends at 21
  // like the palm. They reach down to 17 or 19, past the palm's top at 16, so no seam shows.
  for (int i = 0; i < 4; ++i)
    painter.FillRect(At(box, 10 + 3 * i, kFingerTops[i], 2, 10), kWhite);
  painter.FillRect(At(box, 10, 16, 11, 8), kWhite);
  XPoint thumb[4] = {Pt(box, 6, 15), Pt(box, 8, 14), Pt(box, 11, 19),
                     Pt(box, 10, 22)};
  painter.FillPolygon(thumb, 4, kWhite);
}

}  // namespace

void PaintAlertIcon(X11Painter& painter, alert_type type,
                    const PixelRect& box) {
  // There is no default case: a value not listed paints nothing, just like B_EMPTY_ALERT.
  switch (type) {
    case B_EMPTY_ALERT: break;
    case B_INFO_ALERT: PaintInfo(painter, box); break;
    case B_IDEA_ALERT: PaintIdea(painter, box); break;
    case B_WARNING_ALERT: PaintWarning(painter, box); break;
    case B_STOP_ALERT: PaintStop(painter, box); break;
  }
}

}  // namespace BPrivate
