// How large the X11 display draws: Xft.dpi from the server's resources
// (what desktops and xrdb set for HiDPI screens) over the 96 that the
// layer's own coordinates are made for. A window's frame and views stay
// in the layer's coordinates; only what goes to the server is scaled.
#pragma once

#include <X11/Xlib.h>

namespace BPrivate {

// The scale that `resources` (in the form of the RESOURCE_MANAGER
// property; may be null) asks for: Xft.dpi / 96, or 1 when it sets no
// usable value.
double ScaleFromResources(const char* resources);

// The scale for the screen `display` shows.
double ReadScale(::Display* display);

}  // namespace BPrivate
