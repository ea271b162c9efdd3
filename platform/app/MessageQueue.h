// A looper's message queue: a ring of fixed capacity.
//
// Many threads push; one thread (the looper's) takes messages out in
// batches: it waits for the queue to be non-empty, handles every message
// that was there without holding the queue's mutex, then releases the
// whole batch at once. Handled messages keep their slots until then, so
// memory stays bounded by the capacity, and the looper takes the mutex
// once per batch, not once per message. While the queue is full the
// looper frees handled slots before each message, so a handler's own
// post finds room. When a pusher waits for room,
// the looper frees handled slots half a queue at a time, so the pusher
// refills while the looper goes on handling.
//
// Cheap posting: a push takes the mutex (uncontended while the looper is
// busy handling) and signals only when the looper sleeps; the looper
// signals only when a pusher is waiting for room. A looper faster than
// its poster would otherwise sleep after every message and be woken by
// the next, a futex call and a context switch on both sides per message.
// So before it sleeps the looper watches the size for a short while
// (SpinForWork), which a steady poster fills in time. The watch is short
// (at most kMaxSpin) and shrinks while it keeps failing, so an idle or
// slow poster's looper does not burn a core.
//
// One extra slot holds the quit marker (a null message), so asking a
// looper to quit never waits for room.
//
// Threading: Push and PushQuit from any thread; WaitForBatch, At and
// Release only from the looper's thread. The ring, the sleeping flag and
// the counters change under fMutex; fSize is also read without it, by the
// looper's watch, which takes the mutex before it touches a slot. The
// destructor wakes pushers that wait for room (they fail with B_CANCELED)
// and waits until they have left, then deletes every message still
// queued.
#pragma once

#include <SupportDefs.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class BMessage;

namespace BPrivate {

class MessageQueue {
 public:
  explicit MessageQueue(int32 capacity);
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Takes ownership of `message` whatever the result. When the queue is
  // full: waits for room if `mayWait`, else fails with B_WOULD_BLOCK.
  status_t Push(BMessage* message, bool mayWait);
  // Queues the quit marker behind everything queued so far; once only.
  void PushQuit();

  // Blocks until at least one message is queued; returns how many are.
  size_t WaitForBatch();
  // The `index`th message of the batch (null: the quit marker). The
  // looper may delete it and set the slot to null once handled.
  BMessage*& At(size_t index) { return fSlots[(fHead + index) % fSlots.size()]; }
  // Frees the first `count` slots; At(0) is then the one after them.
  void Release(size_t count);
  // Whether a pusher waits for room: the looper then frees what it has
  // handled so far instead of at the end of the batch. A hint only.
  bool PushersWaiting() const {
    return fRoomWaiters.load(std::memory_order_relaxed) > 0;
  }
  // Whether no ordinary push finds room now. A hint only, read without
  // the mutex.
  bool Full() const { return fSize.load(std::memory_order_relaxed) >= fCapacity; }
  size_t Capacity() const { return fCapacity; }

  // The longest the looper watches for a message before it sleeps: a
  // few times the gap between a steady poster's messages.
  static constexpr std::chrono::microseconds kMaxSpin{50};

 private:
  using Clock = std::chrono::steady_clock;

  // Watches fSize until a message comes or fSpinLimit from `start`.
  void SpinForWork(Clock::time_point start);
  // Adapts fSpinLimit after a sleep that began at `idleSince`.
  void LearnFromSleep(Clock::time_point idleSince);
  void WakeLooper();  // with fMutex held

  std::mutex fMutex;
  std::condition_variable fMessageArrived;
  std::condition_variable fRoomMade;
  std::condition_variable fPushersLeft;
  std::vector<BMessage*> fSlots;
  size_t fCapacity;
  size_t fHead = 0;
  std::atomic<size_t> fSize{0};        // changed under fMutex
  std::atomic<int32> fRoomWaiters{0};  // changed under fMutex
  bool fLooperWaiting = false;
  bool fQuitPushed = false;
  bool fClosed = false;
  // The looper's thread alone.
  Clock::duration fSpinLimit = kMaxSpin;
};

}  // namespace BPrivate
