// Posting for threads that must never wait on a window's queue.
#pragma once

#include <SupportDefs.h>

class BLooper;
class BMessage;

namespace BPrivate {

// Like BLooper::PostMessage, but fails with B_WOULD_BLOCK instead of
// waiting when the queue is full. Takes ownership of `message` whatever
// the result.
status_t PostMessageNoWait(BLooper* looper, BMessage* message);

}  // namespace BPrivate
