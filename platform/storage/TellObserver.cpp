/*
 * Passes events to one process-wide observer; the release store pairs with the acquire load, so
 * the calling thread sees the observer as it was when installed.
 */
#include "storage/TellObserver.h"

#include <atomic>
#include <cerrno>

namespace BPrivate {
namespace {

std::atomic<StorageObserver*> gObserver{nullptr};

}  // namespace

void SetStorageObserver(StorageObserver* observer) {
  gObserver.store(observer, std::memory_order_release);
}

void TellObserver(const StorageEvent& event) {
  StorageObserver* observer = gObserver.load(std::memory_order_acquire);
  if (observer == nullptr) return;
  const int saved = errno;
  observer->Observe(event);
  errno = saved;
}

}  // namespace BPrivate
