#include "display/x11/ServerWatch.h"

#include "kernel/FatalSignals.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <new>
#include <system_error>

namespace BPrivate {
namespace {

using Clock = std::chrono::steady_clock;

// How often the watch looks: a small part of any sane bound.
constexpr std::chrono::milliseconds kLook{100};

long long Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             Clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::unique_ptr<ServerWatch> ServerWatch::Start(
    int socket, std::chrono::milliseconds bound, std::string* error) try {
  std::unique_ptr<ServerWatch> watch(new ServerWatch(socket, bound));
  watch->fThread = std::thread([raw = watch.get()] { raw->Run(); });
  return watch;
} catch (const std::system_error& failure) {
  *error = "cannot start the X server's watch: " + failure.code().message();
  return nullptr;
} catch (const std::bad_alloc&) {
  *error = "cannot start the X server's watch: out of memory";
  return nullptr;
}

ServerWatch::ServerWatch(int socket, std::chrono::milliseconds bound)
    : fSocket(socket), fBound(bound) {}

ServerWatch::~ServerWatch() {
  {
    std::lock_guard<std::mutex> hold(fLock);
    fStopping = true;
  }
  fWake.notify_one();
  if (fThread.joinable()) fThread.join();
}

ServerWatch::Busy::Busy(ServerWatch& watch) : fWatch(watch) {
  if (fWatch.fDepth++ > 0) return;
  fWatch.fBusySince.store(Now());
  fWatch.fBusy.store(true);
}

ServerWatch::Busy::~Busy() {
  if (--fWatch.fDepth == 0) fWatch.fBusy.store(false);
}

long ServerWatch::Queued() const {
  int out = 0, in = 0;
  if (::ioctl(fSocket, SIOCOUTQ, &out) != 0) out = 0;
  if (::ioctl(fSocket, SIOCINQ, &in) != 0) in = 0;
  return static_cast<long>(out) + in;
}

void ServerWatch::Run() {
  FatalSignals::BlockStops();
  const long long bound =
      std::chrono::duration_cast<std::chrono::nanoseconds>(fBound).count();
  long long movedAt = 0;  // when the queues last changed
  long queued = -1;
  std::unique_lock<std::mutex> hold(fLock);
  while (!fStopping) {
    fWake.wait_for(hold, kLook);
    if (fStopping || !fBusy.load()) {
      queued = -1;
      continue;
    }
    const long now = Queued();
    if (now != queued) {
      queued = now;
      movedAt = Now();
    }
    const long long since = std::max(fBusySince.load(), movedAt);
    if (Now() - since < bound) continue;
    // Reads and writes on the socket fail from now on; Xlib takes that as
    // the connection's end.
    ::shutdown(fSocket, SHUT_RDWR);
    fTripped.store(true);
    return;
  }
}

}  // namespace BPrivate
