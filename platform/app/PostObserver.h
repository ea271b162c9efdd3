// A seam for tests of code that posts to a looper: an observer called on
// the posting thread once a post to a running looper has been queued.
// It gets the looper's thread and the message's code, both read before
// the post, since once a message is queued the looper may handle it and
// even delete itself before the poster runs on. An observer that waits
// there for the looper's thread to end makes "the looper is gone as
// soon as the quit request is queued" happen every time, so a poster
// that still touches the looper afterwards is caught at once (under
// AddressSanitizer) rather than by a rare schedule.
//
// Threading: the observer runs on whichever thread posts, with no lock of
// the looper held. SetPostObserver is for a test's main thread, with no
// post in flight.
#pragma once

#include <OS.h>

namespace BPrivate {

using PostObserver = void (*)(thread_id looperThread, uint32 what);

// Installs `observer` (null: none); returns the one it replaces.
PostObserver SetPostObserver(PostObserver observer);

}  // namespace BPrivate
