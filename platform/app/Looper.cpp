// BLooper: the thread, the loop, posting and quitting. The queue itself
// is MessageQueue; the lock is LooperLock.
//
// Threading: fState->thread is written once by Run() before the new
// thread gets past `started`, so every thread reads it without a lock.
// `current` is the looper thread's alone.
#include <Looper.h>

#include <AppDefs.h>
#include <Message.h>

#include "app/LooperLock.h"
#include "kernel/FatalSignals.h"
#include "app/MessageQueue.h"
#include "app/PostObserver.h"
#include "support/Timeline.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

namespace {

// Thrown by Quit() on the looper's own thread and caught where the
// thread begins, which then deletes the looper.
struct QuitThisLooper {};

std::atomic<BPrivate::PostObserver> sPostObserver{nullptr};

}  // namespace

struct BLooper::State {
  explicit State(int32 capacity, int32 threadPriority)
      : queue(capacity), priority(threadPriority) {}

  BPrivate::MessageQueue queue;
  BPrivate::LooperLock lock;
  std::mutex started;  // held by Run() until `thread` is set
  std::atomic<thread_id> thread{B_ERROR};
  std::atomic<bool> posted{false};  // for the timeline's first post
  BMessage* current = nullptr;
  int32 priority;
};

BLooper::BLooper(const char* name, int32 priority, int32 portCapacity)
    : BHandler(name),
      fState(std::make_unique<State>(portCapacity, priority)) {
  BHandler::fLooper = this;
}

BLooper::~BLooper() = default;

thread_id BLooper::Run() {
  std::lock_guard<std::mutex> hold(fState->started);
  if (fState->thread.load() >= 0) return B_ALREADY_RUNNING;
  thread_id thread = spawn_thread(ThreadEntry, Name(), fState->priority, this);
  if (thread >= 0) fState->thread.store(thread);
  return thread;
}

status_t BLooper::ThreadEntry(void* data) {
  auto* looper = static_cast<BLooper*>(data);
  BPrivate::FatalSignals::BlockStops();
  { std::lock_guard<std::mutex> wait(looper->fState->started); }
  try {
    looper->Loop();
  } catch (const QuitThisLooper&) {
  }
  looper->fState->lock.UnlockAll();
  const std::string name =
      BPrivate::TimelineOn() && looper->Name() != nullptr ? looper->Name() : "";
  delete looper;
  BPrivate::NoteLandmark("looper ended", name.c_str());
  return B_OK;
}

void BLooper::Loop() {
  State& state = *fState;
  const size_t refill = std::max<size_t>(1, state.queue.Capacity() / 2);
  for (;;) {
    size_t count = state.queue.WaitForBatch();
    size_t released = 0;
    for (size_t i = 0; i < count; ++i) {
      // A handler that posts to a full queue (from this thread, or
      // without waiting from another) must find the slots of the
      // messages already handled free; one more lock, only while full.
      if (i > released && state.queue.Full()) {
        state.queue.Release(i - released);
        released = i;
      }
      BMessage*& slot = state.queue.At(i - released);
      if (slot == nullptr) {  // the quit marker
        // Wait for the quitting thread to let go of this object.
        BPrivate::LooperLockHolder locked(state.lock);
        return;
      }
      state.current = slot;
      {
        BPrivate::LooperLockHolder locked(state.lock);
        DispatchMessage(slot, this);
      }
      state.current = nullptr;
      delete slot;
      slot = nullptr;
      if (i + 1 - released >= refill && state.queue.PushersWaiting()) {
        state.queue.Release(i + 1 - released);
        released = i + 1;
      }
    }
    state.queue.Release(count - released);
  }
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler) {
  if (message->what == B_QUIT_REQUESTED && handler == this) {
    BPrivate::NoteLandmark("quit requested", Name());
    if (QuitRequested()) Quit();
    return;
  }
  if (handler != nullptr) handler->MessageReceived(message);
}

void BLooper::Quit() {
  thread_id thread = fState->thread.load();
  if (thread < 0) {
    delete this;
    return;
  }
  if (find_thread(nullptr) == thread) throw QuitThisLooper();
  // The marker goes in with the lock held, and the looper takes the lock
  // before it leaves on the marker, so the object lives until the unlock
  // below; from then on it may be gone at any moment.
  fState->lock.Lock();
  fState->queue.PushQuit();
  fState->lock.UnlockAll();
  wait_for_thread(thread, nullptr);
}

bool BLooper::QuitRequested() { return true; }

status_t BLooper::Post(BMessage* message, bool mayWait) {
  if (message == nullptr) return B_BAD_VALUE;
  thread_id thread = fState->thread.load();
  // Nobody makes room before Run, and the looper's own thread would wait
  // for itself.
  bool wait = mayWait && thread >= 0 && find_thread(nullptr) != thread;
  BPrivate::PostObserver observer = sPostObserver.load(std::memory_order_acquire);
  const uint32 what = message->what;
  // Before the push: once queued, the looper may be gone.
  if (BPrivate::TimelineOn() && !fState->posted.exchange(true))
    BPrivate::NoteLandmark("first post", Name());
  const status_t status = fState->queue.Push(message, wait);
  // From here on, neither `message` nor `this` may be touched.
  if (observer != nullptr && status == B_OK && thread >= 0)
    observer(thread, what);
  return status;
}

status_t BLooper::PostMessage(BMessage* message) { return Post(message, true); }

status_t BLooper::PostMessage(uint32 command) {
  return Post(new BMessage(command), true);
}

thread_id BLooper::Thread() const {
  thread_id thread = fState->thread.load();
  return thread >= 0 ? thread : B_ERROR;
}

bool BLooper::Lock() {
  fState->lock.Lock();
  return true;
}

void BLooper::Unlock() { fState->lock.Unlock(); }

bool BLooper::IsLocked() const { return fState->lock.IsLocked(); }

BMessage* BLooper::CurrentMessage() const {
  // Only the looper's thread dispatches, so only it sees a message.
  return fState->lock.IsLocked() && find_thread(nullptr) == fState->thread.load()
             ? fState->current
             : nullptr;
}

status_t BLooper::PostMessageNoWait(BMessage* message) {
  return Post(message, false);
}

namespace BPrivate {

PostObserver SetPostObserver(PostObserver observer) {
  return sPostObserver.exchange(observer, std::memory_order_acq_rel);
}

}  // namespace BPrivate
