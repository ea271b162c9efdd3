#include "display/x11/X11Window.h"

#include "display/WindowStop.h"
#include "display/x11/ViewPainter.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cmath>

namespace BPrivate {

X11Window::X11Window(X11Context& context, std::shared_ptr<WindowModel> model,
                     const WindowSnapshot& first)
    : X11Surface(context, PixelRect::FromRect(first.frame, context.Scale()),
                 first.type, first.flags),
      fModel(std::move(model)),
      fKnown(first.frame) {
  SetTitle(first.title);
  Apply(first);
}

void X11Window::Apply(const WindowSnapshot& state) {
  // A window's title, flags and size are fixed when it is made; only its
  // place, its views and whether it shows change.
  const double scale = Context().Scale();
  PixelRect wanted = PixelRect::FromRect(state.frame, scale);
  PixelRect known = PixelRect::FromRect(fKnown, scale);
  if (wanted.x != known.x || wanted.y != known.y) Move(wanted.x, wanted.y);
  fKnown = state.frame;
  fViews = state.views;
  Redraw();
  if (state.visible && !fMapped) {
    XMapRaised(Connection(), Id());
    fMapped = true;
  } else if (!state.visible && fMapped) {
    XWithdrawWindow(Connection(), Id(), Context().Screen());
    fMapped = false;
  }
}

void X11Window::Paint(X11Painter& painter) {
  PaintViews(painter, fViews, {0, 0, Width(), Height()});
}

void X11Window::OnConfigure(const XEvent&) { TrackPosition(); }
void X11Window::OnReparent(const XEvent&) { TrackPosition(); }
void X11Window::OnMap(const XEvent&) {
  fViewable = true;
  // The window that follows the question takes the keys it had, with or
  // without a window manager, so that Escape reaches it without a click.
  if (!fFocused) {
    fFocused = true;
    XSetInputFocus(Connection(), Id(), RevertToParent, CurrentTime);
  }
  TrackPosition();
}

void X11Window::OnUnmap(const XEvent&) { fViewable = false; }

void X11Window::TrackPosition() {
  if (!fViewable) return;
  XPoint at = ScreenPosition();
  const double scale = Context().Scale();
  PixelRect known = PixelRect::FromRect(fKnown, scale);
  if (at.x == known.x && at.y == known.y) return;
  // Back in the layer's units, whole ones as the frame was made of.
  const float x = static_cast<float>(std::round(at.x / scale));
  const float y = static_cast<float>(std::round(at.y / scale));
  std::lock_guard<std::mutex> hold(fModel->lock);
  // A frame the window's side changed since is a move still to be made;
  // it wins over where the window was.
  if (fModel->frame == fKnown) fModel->frame.OffsetTo(x, y);
  fKnown.OffsetTo(x, y);
}

void X11Window::OnKeyPress(const XEvent& event) {
  XKeyEvent key = event.xkey;
  char text[8];
  KeySym symbol = NoSymbol;
  XLookupString(&key, text, sizeof text, &symbol, nullptr);
  if (symbol == XK_Escape) StopFromWindow();
}

void X11Window::OnCloseRequest() {
  if ((Flags() & B_NOT_CLOSABLE) != 0) {
    StopFromWindow();
    return;
  }
  std::lock_guard<std::mutex> hold(fModel->lock);
  if (fModel->requestClose) fModel->requestClose();
}

}  // namespace BPrivate
