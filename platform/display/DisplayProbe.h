// Where a host's own words will be seen: the kind of the process's
// display, found by opening it if need be.
#pragma once

#include "display/DisplayObserver.h"

namespace BPrivate {

// The kind of the process's display. Not free: a display that would be
// X11, or a named one that cannot be had, is opened to tell, which may
// wait for an X server up to the connection's bound (5 s); a named one
// that cannot be opened says why, once. The terminal is only looked at,
// never taken over. kNone means nobody could answer an alert.
DisplayKind ProbeDisplayKind();

}  // namespace BPrivate
