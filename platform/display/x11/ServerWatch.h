// ServerWatch: the bound on every wait on the X server once it is
// connected. Xlib waits for the server without end: a write blocks while
// the server reads nothing (the socket full), a reply is awaited for
// ever. A stopped or hung server would hold the display thread, and with
// it the end of the run, however long.
//
// The display marks each stretch of its work on the connection with a
// Busy. A thread of the watch looks a few times a second; when one
// stretch has gone on for the bound while the display waited on the
// server all along (what waits to be sent untaken, or nothing queued and
// the display asleep awaiting a reply) and the socket's queues did not
// move, it shuts the socket down. The Xlib call that waits then
// fails as on a server that went away, and the connection counts as
// lost (X11Context::Lost). A slow server that still moves is waited for.
//
// Threading: Busy on the one thread that uses the connection; the watch
// thread touches only the socket.
#pragma once

#include "support/UniqueFd.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace BPrivate {

class ServerWatch {
 public:
  // Null with a one-line reason when its thread cannot be had.
  static std::unique_ptr<ServerWatch> Start(int socket,
                                            std::chrono::milliseconds bound,
                                            std::string* error);
  ~ServerWatch();
  ServerWatch(const ServerWatch&) = delete;
  ServerWatch& operator=(const ServerWatch&) = delete;

  // True once the watch gave the server up.
  bool Tripped() const { return fTripped.load(); }

  // While one lives, the thread that made it is waiting on the server or
  // working with it. They nest.
  class Busy {
   public:
    explicit Busy(ServerWatch& watch);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    ServerWatch& fWatch;
  };

 private:
  ServerWatch(int socket, std::chrono::milliseconds bound, UniqueFd stop);
  struct Queues {
    int out;  // bytes sent that the server has not read
    int in;   // bytes the server sent that are not read yet
  };
  void Run();
  Queues Look() const;

  const int fSocket;
  const std::chrono::milliseconds fBound;
  int fDepth = 0;  // of Busy, on the connection's thread
  std::atomic<bool> fBusy{false};
  std::atomic<long long> fBusySince{0};  // steady clock, in nanoseconds
  std::atomic<pid_t> fThreadId{0};       // the busy thread's
  std::atomic<bool> fTripped{false};
  // Readable once the watch is to end. The thread sleeps in poll on it,
  // not on a lock: tools that find a program's threads by the call they
  // wait in take a sleeping lock for work held.
  const UniqueFd fStop;
  std::thread fThread;
};

}  // namespace BPrivate
