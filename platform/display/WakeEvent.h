// WakeEvent: an eventfd that other threads, and signal handlers, signal
// to wake a thread that sleeps in poll(). Signal() is safe from any
// thread and async-signal-safe (one write); Drain() belongs to the
// thread that polls.
#pragma once

namespace BPrivate {

class WakeEvent {
 public:
  WakeEvent();
  ~WakeEvent();
  WakeEvent(const WakeEvent&) = delete;
  WakeEvent& operator=(const WakeEvent&) = delete;

  // False when the kernel gave no eventfd; errno says why.
  bool IsValid() const { return fFd >= 0; }
  int Fd() const { return fFd; }
  void Signal() const { Signal(fFd); }
  void Drain();

  // Signals the eventfd `fd` (for a handler that has only the number).
  static void Signal(int fd);

 private:
  int fFd;
};

}  // namespace BPrivate
