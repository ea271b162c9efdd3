/*
 * Holds the process's one observer in an atomic pointer, so events reach it without a lock, and
 * opens a ref's folder for a host.
 */
#include "storage/TellObserver.h"

#include "storage/DirectoryHandle.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>

namespace BPrivate {
namespace {

std::atomic<StorageObserver*> gObserver{nullptr};

}  // namespace

StorageObserver* SetStorageObserver(StorageObserver* observer) {
  return gObserver.exchange(observer, std::memory_order_acq_rel);
}

void TellObserver(const StorageEvent& event) {
  StorageObserver* observer = gObserver.load(std::memory_order_acquire);
  if (observer == nullptr) return;
  // Whatever the observer calls may change errno, which the caller may still need.
  const int saved = errno;
  observer->Observe(event);
  errno = saved;
}

int OpenRefFolder(const entry_ref& ref) {
  std::shared_ptr<DirectoryHandle> folder;
  if (DirectoryHandle::OpenRefParent(ref, &folder) != B_OK) {
    if (errno == 0) errno = ENOENT;
    return -1;
  }
  // The duplicate outlives the shared handle, which this function lets go on return.
  return ::fcntl(folder->Fd(), F_DUPFD_CLOEXEC, 0);
}

}  // namespace BPrivate
