/*
 * Wraps Xlib's internal LockDisplay macro in a function others can call.
 */
#include "display/x11/X11Relock.h"

#include <X11/Xlibint.h>

namespace BPrivate {

void RelockDisplay(::Display* display) { LockDisplay(display); }

}  // namespace BPrivate
