// X11Painter: shapes (Xlib) and text (Xft) on one back buffer, clipped
// to one rectangle at a time. Display thread only; made for one frame.
#pragma once

#include "display/x11/PixelRect.h"
#include "display/x11/X11Context.h"

#include <GraphicsDefs.h>

#include <string_view>
#include <vector>

namespace BPrivate {

// The colours controls are drawn with, shared by windows' views and
// alerts so that both look like one desktop's. Colours that mean one
// thing only (an icon's red, the alert's strip) stay with what draws
// them.
constexpr rgb_color kBlack{0, 0, 0, 255};
constexpr rgb_color kWhite{255, 255, 255, 255};
// Where no view covers a window, and an alert's background.
constexpr rgb_color kPanelColor{216, 216, 216, 255};
// Bevels: the lit edge (also a button's face), the shadowed edge, and
// the dark line of a sunken frame or a button's outline.
constexpr rgb_color kLight{232, 232, 232, 255};
constexpr rgb_color kShadow{152, 152, 152, 255};
constexpr rgb_color kDarkShadow{96, 96, 96, 255};


class X11Painter {
 public:
  X11Painter(X11Context& context, Drawable target, XftDraw* draw,
             PixelRect bounds);
  ~X11Painter();  // takes the clip off the shared GC
  X11Painter(const X11Painter&) = delete;
  X11Painter& operator=(const X11Painter&) = delete;

  // Everything drawn afterwards stays inside `clip` (and the bounds).
  void SetClip(const PixelRect& clip);

  // Rectangles are in pixels; line widths are in the layer's units,
  // scaled (X11Context::Px), so a frame stays as bold at any scale.
  void FillRect(const PixelRect& rect, rgb_color color);
  // A frame `thickness` units wide inside `rect`.
  void StrokeRect(const PixelRect& rect, rgb_color color, int thickness = 1);
  // Edges one unit wide: `topLeft` along the top and left, `bottomRight`
  // along the bottom and right (sunken when the top-left is darker).
  void Bevel(const PixelRect& rect, rgb_color topLeft, rgb_color bottomRight);
  // `length` in the layer's units as pixels.
  int Px(double length) const { return fContext.Px(length); }
  double Scale() const { return fContext.Scale(); }
  void FillPolygon(const XPoint* points, int count, rgb_color color);
  void FillEllipse(const PixelRect& rect, rgb_color color);

  // Text from outside is drawn as Sanitize makes it.
  void DrawText(int x, int baseline, std::string_view text, rgb_color color);
  int TextWidth(std::string_view text) const;
  // Where safe text may be cut without splitting what is drawn as one.
  std::vector<size_t> TextCuts(std::string_view safe) const {
    return fContext.Fonts().Cuts(safe);
  }
  int Ascent() const;
  int Descent() const;
  int LineHeight() const { return Ascent() + Descent() + 2; }
  // The baseline that centres a line of text in `rect`.
  int CentredBaseline(const PixelRect& rect) const;

 private:
  void UseColor(rgb_color color);

  X11Context& fContext;
  Drawable fTarget;
  XftDraw* fDraw;
  PixelRect fBounds;
};

}  // namespace BPrivate
