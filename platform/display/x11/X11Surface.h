// X11Surface: one top-level X window with a back buffer, the part that
// platform windows and alerts share. It is drawn whole into a pixmap and
// copied to the screen, so there is no flicker; exposures only copy.
//
// Events reach it through the display's table from event type to
// handler (kEventHandlers). Display thread only.
#pragma once

#include "display/x11/PixelRect.h"
#include "display/x11/X11Context.h"
#include "display/x11/X11Painter.h"

#include <InterfaceDefs.h>

#include <X11/Xlib.h>

#include <string>

namespace BPrivate {

class X11Surface {
 public:
  virtual ~X11Surface();
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;

  Window Id() const { return fWindow; }
  // False once the surface wants to be destroyed.
  virtual bool IsAlive() const = 0;

  // Event handlers; the defaults do nothing.
  virtual void OnExpose(const XEvent& event);
  virtual void OnConfigure(const XEvent&) {}
  virtual void OnReparent(const XEvent&) {}
  virtual void OnMap(const XEvent&) {}
  virtual void OnUnmap(const XEvent&) {}
  // Another client destroyed the window (this side destroys it only with
  // the surface, after which no event reaches it).
  virtual void OnDestroy(const XEvent&) {}
  virtual void OnClientMessage(const XEvent& event);
  virtual void OnKeyPress(const XEvent&) {}
  virtual void OnButtonPress(const XEvent&) {}
  virtual void OnButtonRelease(const XEvent&) {}

 protected:
  // Type and flags as a window's (B_NOT_RESIZABLE, ...), fixed for the
  // surface's life. A modal window is a dialog to the window manager.
  X11Surface(X11Context& context, const PixelRect& frame, window_type type,
             uint32 flags);

  // The window manager asked to close the window.
  virtual void OnCloseRequest() {}
  // Draws the whole surface into the back buffer.
  virtual void Paint(X11Painter& painter) = 0;

  void SetTitle(const std::string& title);
  // Puts the content's left-top corner at x, y on the screen.
  void Move(int x, int y);
  // Redraws the back buffer and puts it on screen.
  void Redraw();
  // Where the content's left-top corner is on the screen now.
  XPoint ScreenPosition() const;

  X11Context& Context() const { return fContext; }
  ::Display* Connection() const { return fContext.Connection(); }
  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  uint32 Flags() const { return fFlags; }

 private:
  void MakeBuffer();
  void FreeBuffer();
  // What the window manager may do with the window, from the flags.
  void SetFunctions();
  void SetSizeHints(int x, int y);
  void Present();

  X11Context& fContext;
  Window fWindow = None;
  Pixmap fBuffer = None;
  XftDraw* fDraw = nullptr;
  const int fWidth;
  const int fHeight;
  const uint32 fFlags;
  const bool fDialog;
};

}  // namespace BPrivate
