// WakeEvent: an eventfd that other threads signal to wake a thread that
// sleeps in poll(). Signal() is safe from any thread; Drain() belongs to
// the thread that polls.
#pragma once

namespace BPrivate {

class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  bool IsValid() const { return fFd >= 0; }
  int Fd() const { return fFd; }
  void Signal();
  void Drain();

 private:
  int fFd;
};

}  // namespace BPrivate
