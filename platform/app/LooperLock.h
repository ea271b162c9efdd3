// The lock of a looper: recursive, and it knows its owner, so a thread
// can ask whether it holds it.
//
// Threading: any thread may call any member. `fDepth` is touched only by
// the owner while it holds `fMutex`.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace BPrivate {

class LooperLock {
 public:
  LooperLock() = default;
  LooperLock(const LooperLock&) = delete;
  LooperLock& operator=(const LooperLock&) = delete;

  void Lock();
  // Does nothing when the calling thread does not hold the lock.
  void Unlock();
  bool IsLocked() const;  // by the calling thread
  // Drops every level the calling thread holds.
  void UnlockAll();

 private:
  std::mutex fMutex;
  std::atomic<std::thread::id> fOwner{};
  int32 fDepth = 0;
};

// Holds one level of a LooperLock for a scope.
class LooperLockHolder {
 public:
  explicit LooperLockHolder(LooperLock& lock) : fLock(lock) { fLock.Lock(); }
  ~LooperLockHolder() { fLock.Unlock(); }
  LooperLockHolder(const LooperLockHolder&) = delete;
  LooperLockHolder& operator=(const LooperLockHolder&) = delete;

 private:
  LooperLock& fLock;
};

}  // namespace BPrivate
