#include "app/LooperLock.h"

namespace BPrivate {

void LooperLock::Lock() {
  std::thread::id self = std::this_thread::get_id();
  if (fOwner.load(std::memory_order_relaxed) == self) {
    ++fDepth;
    return;
  }
  fMutex.lock();
  fOwner.store(self, std::memory_order_relaxed);
  fDepth = 1;
}

void LooperLock::Unlock() {
  if (!IsLocked()) return;
  if (--fDepth > 0) return;
  fOwner.store(std::thread::id(), std::memory_order_relaxed);
  fMutex.unlock();
}

bool LooperLock::IsLocked() const {
  // Only the owner itself can see its own id here, so relaxed is enough.
  return fOwner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void LooperLock::UnlockAll() {
  if (!IsLocked()) return;
  fDepth = 1;
  Unlock();
}

}  // namespace BPrivate
