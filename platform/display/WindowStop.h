// A person asking, from a window that shows work under way, for the work
// to stop: Escape in the window, or the window manager's close request on
// a window that offers no close box. The work stops exactly as a first
// Ctrl-C stops it (StopSignals.h): nothing more is removed, what stayed
// is told, and the host's status is 128 + SIGINT; a Ctrl-C after it ends
// the process as a second one would. Every display calls this one
// function for it.
//
// Threading: any thread.
#pragma once

namespace BPrivate {

// True when that stopped the work; false, doing nothing, when the host
// chose no stop for SIGINT, the work was stopped already, or an alert
// waits for its answer (it takes Escape and the close request itself).
bool StopFromWindow();

// Whether StopFromWindow would stop the work now (an alert aside): for a
// display that tells the person of the key only while it works.
bool CanStopFromWindow();

// Whether the work was stopped by StopFromWindow rather than by a signal:
// the outcome then names the window, since no signal was sent.
bool StoppedFromWindow();

}  // namespace BPrivate
