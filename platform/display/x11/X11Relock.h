// Taking a connection's internal lock back after libX11's IO error path
// released it (see X11Context::MarkLost). Apart, because the header it
// needs defines macros (min, max) that break the standard library's.
#pragma once

#include <X11/Xlib.h>

namespace BPrivate {

void RelockDisplay(::Display* display);

}  // namespace BPrivate
