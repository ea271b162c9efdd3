// The connection to the X server that DISPLAY names, made within a bound.
// XOpenDisplay waits for the server's answer to its setup request with
// no end: a server that still takes connections but never answers (a
// stopped one, a hung machine) would hold its caller for ever. The call
// runs on a thread of its own; past the bound the caller goes on without
// it, and a connection that still comes later is closed on that thread.
//
// Threading: any thread; what it returns belongs to the caller.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>

namespace BPrivate {

// The connection, or null with a one-line reason in `error`; `fault`
// tells a server that did not answer within `bound` (or a thread that
// could not be had) from no server there.
// How long the server may take to answer a new connection, and how long
// it may take nothing and answer nothing while the display waits on it
// later (ServerWatch). A server that is there answers at once; this only
// ends the wait for one that is stopped or hung.
inline constexpr std::chrono::seconds kServerBound{5};

// The one line for a server that answered nothing within `bound`.
std::string NoAnswerWithin(std::chrono::seconds bound);

::Display* ConnectWithin(std::chrono::seconds bound, std::string* error,
                         bool* fault);

}  // namespace BPrivate
