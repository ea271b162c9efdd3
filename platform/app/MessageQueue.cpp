#include "app/MessageQueue.h"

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
  while (fSize >= fCapacity && !fClosed) {
    if (!mayWait) {
      hold.unlock();
      delete message;
      return B_WOULD_BLOCK;
    }
    ++fRoomWaiters;
    fRoomMade.wait(hold);
    --fRoomWaiters;
  }
  if (fClosed) {
    if (fRoomWaiters == 0) fPushersLeft.notify_all();
    hold.unlock();
    delete message;
    return B_CANCELED;
  }
  fSlots[(fHead + fSize) % fSlots.size()] = message;
  ++fSize;
  if (fLooperWaiting) {
    fLooperWaiting = false;
    fMessageArrived.notify_one();
  }
  return B_OK;
}

void MessageQueue::PushQuit() {
  std::lock_guard<std::mutex> hold(fMutex);
  if (fQuitPushed) return;
  fQuitPushed = true;
  // Ordinary pushes stop at fCapacity, so the spare slot is free.
  fSlots[(fHead + fSize) % fSlots.size()] = nullptr;
  ++fSize;
  if (fLooperWaiting) {
    fLooperWaiting = false;
    fMessageArrived.notify_one();
  }
}

size_t MessageQueue::WaitForBatch() {
  std::unique_lock<std::mutex> hold(fMutex);
  while (fSize == 0) {
    fLooperWaiting = true;
    fMessageArrived.wait(hold);
  }
  fLooperWaiting = false;
  return fSize;
}

void MessageQueue::Release(size_t count) {
  std::lock_guard<std::mutex> hold(fMutex);
  fHead = (fHead + count) % fSlots.size();
  fSize -= count;
  if (fRoomWaiters > 0) fRoomMade.notify_all();
}

}  // namespace BPrivate
