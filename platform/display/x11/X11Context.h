// X11Context: the display thread's connection to the X server, with
// what every window drawn on it shares: the screen, its scale, the
// fonts, a GC, the atoms and the colours allocated so far.
//
// Threading: made by OpenX11Display, then handed to the display thread,
// which alone uses it (Xft is not thread-safe) and destroys it.
#pragma once

#include "display/x11/X11Atoms.h"
#include "display/x11/X11Fonts.h"
#include "display/x11/ServerWatch.h"

#include <GraphicsDefs.h>

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace BPrivate {

class X11Context {
 public:
  // Null and a one-line reason in `error` when there is no server, it
  // does not answer in time, or no font can be had; `fault` is false
  // only for the first.
  static std::unique_ptr<X11Context> Open(std::string* error, bool* fault);
  ~X11Context();
  X11Context(const X11Context&) = delete;
  X11Context& operator=(const X11Context&) = delete;

  ::Display* Connection() const { return fDisplay; }
  // True once the connection to the server is lost (the server ended,
  // the window was killed with the client, a logout). Xlib then makes
  // every call on the connection return without effect, instead of
  // ending the process as it does by default; callers should stop
  // making them. Read and set on the display thread.
  bool Lost() const { return fLost; }
  // True when it was lost because the server took and answered nothing
  // for the bound (ServerWatch), rather than going away.
  bool Unanswered() const { return fWatch != nullptr && fWatch->Tripped(); }
  // Every stretch of work on the connection holds one of these.
  ServerWatch& Watch() const { return *fWatch; }
  int Screen() const { return fScreen; }
  Window Root() const { return RootWindow(fDisplay, fScreen); }
  Visual* GetVisual() const { return DefaultVisual(fDisplay, fScreen); }
  Colormap GetColormap() const { return DefaultColormap(fDisplay, fScreen); }
  int Depth() const { return DefaultDepth(fDisplay, fScreen); }
  int ScreenWidth() const { return DisplayWidth(fDisplay, fScreen); }
  int ScreenHeight() const { return DisplayHeight(fDisplay, fScreen); }
  // Screen pixels per unit of the layer's coordinates: Xft.dpi over 96.
  double Scale() const { return fScale; }
  // `length` in the layer's units as whole screen pixels.
  int Px(double length) const;
  X11Fonts& Fonts() const { return *fFonts; }
  // The plain font, whose metrics every line of text takes.
  XftFont* Font() const { return fFonts->Plain(); }
  GC Gc() const { return fGc; }
  const X11Atoms& Atoms() const { return fAtoms; }

  // The advance of `text` in the fonts, as Sanitize makes it.
  int TextWidth(std::string_view text) const;

  // The colour as Xft wants it; allocated once, kept until the end.
  const XftColor& ColorFor(rgb_color color);

 private:
  X11Context() = default;

  static void MarkLost(::Display*, void* context);

  ::Display* fDisplay = nullptr;
  bool fLost = false;
  std::unique_ptr<ServerWatch> fWatch;
  int fScreen = 0;
  double fScale = 1;
  std::unique_ptr<X11Fonts> fFonts;
  GC fGc = nullptr;
  X11Atoms fAtoms;
  std::unordered_map<uint32_t, XftColor> fColors;
};

}  // namespace BPrivate
