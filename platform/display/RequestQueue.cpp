/*
 * Passes requests between threads by swapping out a whole vector under the lock. Stop refuses
 * later pushes, but Take still hands over those already queued.
 */
#include "display/RequestQueue.h"

namespace BPrivate {

bool RequestQueue::Push(DisplayRequest request) {
  bool wake;
  {
    std::lock_guard<std::mutex> hold(fLock);
    if (fStopping) {
      if (request.kind == DisplayRequest::kAlert) request.answer.set_value(-1);
      return false;
    }
    wake = fRequests.empty();
    fRequests.push_back(std::move(request));
  }
  if (wake) fWake.Signal();
  return true;
}

void RequestQueue::Stop() {
  {
    std::lock_guard<std::mutex> hold(fLock);
    fStopping = true;
  }
  fWake.Signal();
}

std::vector<DisplayRequest> RequestQueue::Take(bool* stopping) {
  // Drained before the swap: drained after it, a new request's signal could be lost.
  fWake.Drain();
  std::lock_guard<std::mutex> hold(fLock);
  *stopping = fStopping;
  std::vector<DisplayRequest> taken;
  taken.swap(fRequests);
  return taken;
}

}  // namespace BPrivate
