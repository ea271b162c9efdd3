// BLooper: a thread with a message queue.
//
// Run() (or BWindow's first Show) starts the thread, which hands every
// posted message to DispatchMessage in posting order. Posting never
// waits for the handling; when the queue is full a poster on another
// thread waits for room, which keeps memory bounded. The looper's own
// thread never waits: a post from it to its own full queue fails with
// B_WOULD_BLOCK.
//
// B_QUIT_REQUESTED runs QuitRequested() and, when that agrees, Quit().
// On the looper's own thread Quit() unwinds out of the handler, and the
// thread deletes the looper and ends there. From another thread (with the
// looper locked) it queues the quit behind what is already queued,
// unlocks, and waits for the thread to end. A looper that never ran is
// deleted at once. So a running looper is only ever deleted by its own
// thread, and a poster that queued the quit request must not touch the
// object again.
//
// Quit() on the looper's own thread unwinds the handler's stack, so
// handlers must not swallow it with catch (...). Before Run, nothing
// makes room, so a post to a full queue fails with B_WOULD_BLOCK. A
// poster still waiting for room when the looper goes away gets
// B_CANCELED.
//
// A looper is made unlocked.
#pragma once

#include <Handler.h>
#include <OS.h>

#include <memory>

class BMessage;

constexpr int32 B_LOOPER_PORT_DEFAULT_CAPACITY = 200;

class BLooper : public BHandler {
 public:
  explicit BLooper(const char* name = nullptr,
                   int32 priority = B_NORMAL_PRIORITY,
                   int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
  ~BLooper() override;

  // Starts the looper's thread; returns its id. Running twice is
  // B_ALREADY_RUNNING.
  virtual thread_id Run();
  virtual void Quit();
  virtual bool QuitRequested();

  // Takes ownership of `message` whatever the result.
  status_t PostMessage(BMessage* message);
  status_t PostMessage(uint32 command);

  // Hands a message to its handler; B_QUIT_REQUESTED is taken here.
  virtual void DispatchMessage(BMessage* message, BHandler* handler);

  // The looper's thread, or B_ERROR before Run.
  thread_id Thread() const;

  // The looper's lock. Held by the looper's thread while it dispatches.
  bool Lock();
  void Unlock();
  bool IsLocked() const;  // by the calling thread

  // The message being dispatched, on the looper's thread; else null.
  BMessage* CurrentMessage() const;

 protected:
  // Like PostMessage, but fails with B_WOULD_BLOCK instead of waiting
  // when the queue is full, for posts made on a thread that must never
  // wait on this looper. Takes ownership of `message` whatever the
  // result.
  status_t PostMessageNoWait(BMessage* message);

 private:
  struct State;

  static status_t ThreadEntry(void* looper);
  void Loop();
  status_t Post(BMessage* message, bool mayWait);

  std::unique_ptr<State> fState;
};
