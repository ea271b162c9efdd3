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
// Cheap posting: a push takes the mutex, which nobody else holds for
// long (the looper takes it twice per batch), and makes a system call
// only to wake a looper that will not look by itself. A looper that has
// just handled messages expects more: it naps (a timed wait of kNap) and
// then takes whatever came meanwhile as one batch, so a steady poster
// wakes nobody. Only a queue three quarters full cuts the nap short,
// which keeps a fast poster from waiting for room, and a quit request,
// after which nothing more comes. A nap that brings nothing
// means the poster has stopped: the looper then sleeps until the next
// push wakes it, and an idle looper costs nothing. No thread spins.
//
// One extra slot holds the quit marker (a null message), so asking a
// looper to quit never waits for room.
//
// Threading: Push and PushQuit from any thread; WaitForBatch, At and
// Release only from the looper's thread. The ring, the looper's state and
// the counters change under fMutex; fSize is also read without it, as a
// hint (Full), never before touching a slot. The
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

  // How long a looper that has just been busy waits for more before it
  // looks again: the longest a message waits unseen behind a steady
  // poster, below what a person can tell and a fraction of a display
  // frame. Longer naps mean larger batches from a slow poster, so fewer
  // wakes; a fast one fills the queue and wakes the looper sooner.
  static constexpr std::chrono::milliseconds kNap{8};

 private:
  enum class LooperState {
    kAwake,    // handling, or about to look at the queue
    kNapping,  // will look again after kNap by itself
    kAsleep,   // looks only when woken
  };

  // With fMutex held, after a message went in: wakes the looper if it
  // would not look by itself, or if the queue fills up.
  void WakeLooperIfNeeded(size_t size, bool urgent);

  std::mutex fMutex;
  std::condition_variable fMessageArrived;
  std::condition_variable fRoomMade;
  std::condition_variable fPushersLeft;
  std::vector<BMessage*> fSlots;
  size_t fCapacity;
  size_t fHead = 0;
  std::atomic<size_t> fSize{0};        // changed under fMutex
  std::atomic<int32> fRoomWaiters{0};  // changed under fMutex
  LooperState fLooperState = LooperState::kAwake;
  bool fQuitPushed = false;
  bool fClosed = false;
  // The looper's thread alone: whether its last wait found messages.
  bool fRecentlyBusy = false;
};

}  // namespace BPrivate
