// ScopedPostObserver: installs a looper post observer for its scope (see
// the observer's contract beside BLooper); the one before is put back at
// the end. Test thread only, with no post in flight at either end.
#pragma once

#include <OS.h>

namespace BPrivate {

using PostObserver = void (*)(thread_id looperThread, uint32 what);

class ScopedPostObserver {
 public:
  explicit ScopedPostObserver(PostObserver observer);
  ~ScopedPostObserver();
  ScopedPostObserver(const ScopedPostObserver&) = delete;
  ScopedPostObserver& operator=(const ScopedPostObserver&) = delete;

 private:
  PostObserver fPrevious;
};

}  // namespace BPrivate
