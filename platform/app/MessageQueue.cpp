#include "app/MessageQueue.h"

#include <AppDefs.h>
#include <Message.h>

namespace BPrivate {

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
  // The looper learns the size under the mutex (WaitForBatch) before it
  // reads a slot: that orders the slot for it. Full() reads the size
  // without the mutex, as a hint only.
  fSize.store(size + 1, std::memory_order_relaxed);
  // A quit request is the last a poster sends: nothing more will come to
  // batch with it, so the looper is not left to finish its nap first (the
  // nap would be the end of every run that closes a window).
  WakeLooperIfNeeded(size + 1, message->what == B_QUIT_REQUESTED);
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
  WakeLooperIfNeeded(size + 1, true);
}

void MessageQueue::WakeLooperIfNeeded(size_t size, bool urgent) {
  // The looper decides how to wait under the mutex too, so a push either
  // comes before that decision (and is seen) or finds the state set.
  switch (fLooperState) {
    case LooperState::kAwake:
      return;
    case LooperState::kNapping:
      // Woken at three quarters full: batches stay large, and the poster
      // still has room to go on while the looper gets going.
      if (!urgent && size < fCapacity - fCapacity / 4) return;
      break;
    case LooperState::kAsleep:
      break;
  }
  fLooperState = LooperState::kAwake;
  fMessageArrived.notify_one();
}

size_t MessageQueue::WaitForBatch() {
  std::unique_lock<std::mutex> hold(fMutex);
  while (fSize.load(std::memory_order_relaxed) == 0) {
    if (fRecentlyBusy) {
      fLooperState = LooperState::kNapping;
      fMessageArrived.wait_for(hold, kNap);
      // Nothing in a whole nap: the poster has stopped for now.
      fRecentlyBusy = fSize.load(std::memory_order_relaxed) != 0;
    } else {
      fLooperState = LooperState::kAsleep;
      fMessageArrived.wait(hold);
    }
  }
  fLooperState = LooperState::kAwake;
  fRecentlyBusy = true;
  return fSize.load(std::memory_order_relaxed);
}

void MessageQueue::Release(size_t count) {
  std::lock_guard<std::mutex> hold(fMutex);
  fHead = (fHead + count) % fSlots.size();
  fSize.store(fSize.load(std::memory_order_relaxed) - count, std::memory_order_relaxed);
  if (fRoomWaiters > 0) fRoomMade.notify_all();
}

}  // namespace BPrivate
