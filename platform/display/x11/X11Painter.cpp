/*
 * Draws shapes with Xlib and text with Xft on one target, keeping the clips of both in step. The
 * constructor clips to the bounds, SetClip moves the clip within them, and the destructor lifts
 * it. The graphics context is shared, so fills set its foreground first; frames and bevels are
 * built from FillRect.
 */
#include "display/x11/X11Painter.h"

#include "support/SafeText.h"

#include <string>

namespace BPrivate {

X11Painter::X11Painter(X11Context& context, Drawable target, XftDraw* draw,
                       PixelRect bounds)
    : fContext(context), fTarget(target), fDraw(draw), fBounds(bounds) {
  SetClip(bounds);
}

X11Painter::~X11Painter() {
  // The context outlives this painter, and X11Surface::Present copies with it: a clip left behind
  // would cut that copy.
  XSetClipMask(fContext.Connection(), fContext.Gc(), None);
  XftDrawSetClip(fDraw, nullptr);
}

void X11Painter::SetClip(const PixelRect& clip) {
  PixelRect r = clip.Intersect(fBounds);
  XRectangle rect{static_cast<short>(r.x), static_cast<short>(r.y),
                  static_cast<unsigned short>(r.width),
                  static_cast<unsigned short>(r.height)};
  // Xlib and Xft each hold a clip of their own, so both are set, or text and shapes would be cut
  // differently.
  XSetClipRectangles(fContext.Connection(), fContext.Gc(), 0, 0, &rect, 1,
                     Unsorted);
  XftDrawSetClipRectangles(fDraw, 0, 0, &rect, 1);
}

void X11Painter::UseColor(rgb_color color) {
  XSetForeground(fContext.Connection(), fContext.Gc(),
                 fContext.ColorFor(color).pixel);
}

void X11Painter::FillRect(const PixelRect& rect, rgb_color color) {
  // A negative size would turn into a huge one in the unsigned casts below.
  if (rect.IsEmpty()) return;
  UseColor(color);
  XFillRectangle(fContext.Connection(), fTarget, fContext.Gc(), rect.x, rect.y,
                 static_cast<unsigned>(rect.width),
                 static_cast<unsigned>(rect.height));
}

void X11Painter::StrokeRect(const PixelRect& rect, rgb_color color,
                            int thickness) {
  // One ring per pixel of thickness, each a pixel further in, until nothing is left inside.
  for (int i = 0; i < Px(thickness); ++i) {
    PixelRect r = rect.Inset(i);
    if (r.IsEmpty()) return;
    FillRect({r.x, r.y, r.width, 1}, color);
    FillRect({r.x, r.Bottom() - 1, r.width, 1}, color);
    FillRect({r.x, r.y, 1, r.height}, color);
    FillRect({r.Right() - 1, r.y, 1, r.height}, color);
  }
}

void X11Painter::Bevel(const PixelRect& rect, rgb_color topLeft,
                       rgb_color bottomRight) {
  for (int i = 0; i < Px(1); ++i) {
    PixelRect r = rect.Inset(i);
    if (r.IsEmpty()) return;
    // The top and left edges stop one pixel short, so the top-right and bottom-left corners keep
    // `bottomRight`. In a 10 by 10 rectangle the top edge covers columns 0 to 8 and leaves column
    // 9.
    FillRect({r.x, r.Bottom() - 1, r.width, 1}, bottomRight);
    FillRect({r.Right() - 1, r.y, 1, r.height}, bottomRight);
    FillRect({r.x, r.y, r.width - 1, 1}, topLeft);
    FillRect({r.x, r.y, 1, r.height - 1}, topLeft);
  }
}

void X11Painter::FillPolygon(const XPoint* points, int count,
                             rgb_color color) {
  UseColor(color);
  // Complex makes no promise about the shape, so concave and self-crossing outlines are allowed.
  XFillPolygon(fContext.Connection(), fTarget, fContext.Gc(),
               const_cast<XPoint*>(points), count, Complex, CoordModeOrigin);
}

void X11Painter::FillEllipse(const PixelRect& rect, rgb_color color) {
  if (rect.IsEmpty()) return;
  UseColor(color);
  // Xlib counts angles in 64ths of a degree, so this is the full turn.
  XFillArc(fContext.Connection(), fTarget, fContext.Gc(), rect.x, rect.y,
           static_cast<unsigned>(rect.width),
           static_cast<unsigned>(rect.height), 0, 360 * 64);
}

void X11Painter::DrawText(int x, int baseline, std::string_view text,
                          rgb_color color) {
  std::string clean = Sanitize(text);
  if (clean.empty()) return;
  fContext.Fonts().Draw(fDraw, fContext.ColorFor(color), x, baseline, clean);
}

int X11Painter::TextWidth(std::string_view text) const {
  return fContext.TextWidth(text);
}

int X11Painter::Ascent() const { return fContext.Font()->ascent; }
int X11Painter::Descent() const { return fContext.Font()->descent; }

int X11Painter::CentredBaseline(const PixelRect& rect) const {
  // With height 20, ascent 10 and descent 4, the baseline is 3 + 10 = 13 below the top.
  return rect.y + (rect.height - Ascent() - Descent()) / 2 + Ascent();
}

}  // namespace BPrivate
