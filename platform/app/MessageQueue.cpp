#include "app/MessageQueue.h"

#include <Message.h>

#include <sched.h>

namespace BPrivate {

namespace {

// Pauses between two looks at the size (about a microsecond): a looker
// that never lets go of the size's cache line slows the pusher that
// writes it, and a moment's delay lets a flood gather into a batch.
constexpr int kPausesPerLook = 32;
// Looks between two sched_yield calls: a poster that shares the looper's
// CPU gets to run while the looper watches for it.
constexpr unsigned kLooksPerYield = 4;

// Tells the CPU this is a wait loop: saves power, and leaves the core to
// a sibling hyper-thread (the poster, maybe).
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield" ::: "memory");
#endif
}

}  // namespace

MessageQueue::MessageQueue(int32 capacity)
    : fSlots(static_cast<size_t>(capacity > 0 ? capacity : 1) + 1, nullptr),
      fCapacity(fSlots.size() - 1) {}

MessageQueue::~MessageQueue() {
  std::unique_lock<std::mutex> hold(fMutex);
  fClosed = true;
  fRoomMade.notify_all();
  fPushersLeft.wait(hold, [this] { return fRoomWaiters == 0; });
  for (size_t i = 0; i < fSize; ++i) delete At(i);
}

status_t MessageQueue::Push(BMessage* message, bool mayWait) {
  std::unique_lock<std::mutex> hold(fMutex);
  size_t size = fSize.load(std::memory_order_relaxed);
  while (size >= fCapacity && !fClosed) {
    if (!mayWait) {
      hold.unlock();
      delete message;
      return B_WOULD_BLOCK;
    }
    ++fRoomWaiters;
    fRoomMade.wait(hold);
    --fRoomWaiters;
    size = fSize.load(std::memory_order_relaxed);
  }
  if (fClosed) {
    if (fRoomWaiters == 0) fPushersLeft.notify_all();
    hold.unlock();
    delete message;
    return B_CANCELED;
  }
  fSlots[(fHead + size) % fSlots.size()] = message;
  // The watching looper reads the size without the mutex, then takes the
  // mutex before it reads the slot: that orders the slot for it.
  fSize.store(size + 1, std::memory_order_relaxed);
  WakeLooper();
  return B_OK;
}

void MessageQueue::PushQuit() {
  std::lock_guard<std::mutex> hold(fMutex);
  if (fQuitPushed) return;
  fQuitPushed = true;
  // Ordinary pushes stop at fCapacity, so the spare slot is free.
  size_t size = fSize.load(std::memory_order_relaxed);
  fSlots[(fHead + size) % fSlots.size()] = nullptr;
  fSize.store(size + 1, std::memory_order_relaxed);
  WakeLooper();
}

void MessageQueue::WakeLooper() {
  // The looper decides to sleep under the mutex too, so a push either
  // comes before that decision (and is seen) or finds the flag set.
  if (fLooperWaiting) {
    fLooperWaiting = false;
    fMessageArrived.notify_one();
  }
}

size_t MessageQueue::WaitForBatch() {
  Clock::time_point idleSince{};
  if (fSize.load(std::memory_order_relaxed) == 0) {
    idleSince = Clock::now();
    SpinForWork(idleSince);
  }
  std::unique_lock<std::mutex> hold(fMutex);
  bool slept = false;
  while (fSize.load(std::memory_order_relaxed) == 0) {
    fLooperWaiting = true;
    slept = true;
    fMessageArrived.wait(hold);
  }
  fLooperWaiting = false;
  size_t size = fSize.load(std::memory_order_relaxed);
  hold.unlock();
  if (slept) LearnFromSleep(idleSince);
  return size;
}

void MessageQueue::SpinForWork(Clock::time_point start) {
  if (fSpinLimit <= Clock::duration::zero()) return;
  const Clock::time_point deadline = start + fSpinLimit;
  for (unsigned look = 1;; ++look) {
    if (fSize.load(std::memory_order_relaxed) != 0) return;
    if (Clock::now() >= deadline) return;
    if (look % kLooksPerYield == 0)
      ::sched_yield();
    else
      for (int i = 0; i < kPausesPerLook; ++i) CpuRelax();
  }
}

void MessageQueue::LearnFromSleep(Clock::time_point idleSince) {
  // A message within kMaxSpin of going idle: a full watch would have
  // caught it, so the next one watches that long. A longer gap: the
  // watch was wasted, and halves, down to none.
  if (Clock::now() - idleSince <= kMaxSpin) {
    fSpinLimit = kMaxSpin;
  } else {
    fSpinLimit /= 2;
    if (fSpinLimit < std::chrono::microseconds(1)) fSpinLimit = Clock::duration::zero();
  }
}

void MessageQueue::Release(size_t count) {
  std::lock_guard<std::mutex> hold(fMutex);
  fHead = (fHead + count) % fSlots.size();
  fSize.store(fSize.load(std::memory_order_relaxed) - count, std::memory_order_relaxed);
  if (fRoomWaiters > 0) fRoomMade.notify_all();
}

}  // namespace BPrivate
