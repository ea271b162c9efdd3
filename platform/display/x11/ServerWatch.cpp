#include "display/x11/ServerWatch.h"

#include "kernel/FatalSignals.h"
#include "support/Translation.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
  UniqueFd stop(::eventfd(0, EFD_CLOEXEC));
  if (!stop.IsValid()) {
    *error = Formatted(_("cannot start the X server's watch: %s"),
                       std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<ServerWatch> watch(
      new ServerWatch(socket, bound, std::move(stop)));
  watch->fThread = std::thread([raw = watch.get()] { raw->Run(); });
  return watch;
} catch (const std::system_error& failure) {
  *error = Formatted(_("cannot start the X server's watch: %s"),
                     failure.code().message());
  return nullptr;
} catch (const std::bad_alloc&) {
  *error = _("cannot start the X server's watch: out of memory");
  return nullptr;
}

ServerWatch::ServerWatch(int socket, std::chrono::milliseconds bound,
                         UniqueFd stop)
    : fSocket(socket), fBound(bound), fStop(std::move(stop)) {}

ServerWatch::~ServerWatch() {
  const uint64_t one = 1;
  if (::write(fStop.Get(), &one, sizeof one) < 0) {
    // An eventfd counter cannot overflow from one write.
  }
  if (fThread.joinable()) fThread.join();
}

ServerWatch::Busy::Busy(ServerWatch& watch) : fWatch(watch) {
  if (fWatch.fDepth++ > 0) return;
  fWatch.fThreadId.store(::gettid());
  fWatch.fBusySince.store(Now());
  fWatch.fBusy.store(true);
}

ServerWatch::Busy::~Busy() {
  if (--fWatch.fDepth == 0) fWatch.fBusy.store(false);
}

ServerWatch::Queues ServerWatch::Look() const {
  int out = 0, in = 0;
  if (::ioctl(fSocket, SIOCOUTQ, &out) != 0) out = 0;
  if (::ioctl(fSocket, SIOCINQ, &in) != 0) in = 0;
  return {out, in};
}

// Whether thread `tid` of this process sleeps in a call that waits for
// a descriptor (Xlib waiting for the server's reply), as the kernel tells
// in /proc/self/task/TID/syscall ("running" while it computes).
static bool SleepsInAWait(pid_t tid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/syscall", static_cast<int>(tid));
  UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd.IsValid()) return false;
  char text[32] = {};
  if (::read(fd.Get(), text, sizeof text - 1) <= 0) return false;
  char* end = nullptr;
  const long call = std::strtol(text, &end, 10);
  if (end == text) return false;  // "running"
  switch (call) {
    case SYS_read: case SYS_readv: case SYS_recvfrom: case SYS_recvmsg:
    case SYS_poll: case SYS_ppoll: case SYS_select: case SYS_pselect6:
      return true;
    default:
      return false;
  }
}

void ServerWatch::Run() {
  FatalSignals::BlockStops();
  const long long bound =
      std::chrono::duration_cast<std::chrono::nanoseconds>(fBound).count();
  long long stuckSince = 0;  // when the queues last changed, or the
                             // display last did work of its own
  Queues last{-1, -1};
  while (true) {
    pollfd stop{fStop.Get(), POLLIN, 0};
    const int ready = ::poll(&stop, 1, static_cast<int>(kLook.count()));
    if (ready > 0) return;
    if (!fBusy.load()) {
      last = {-1, -1};
      continue;
    }
    // The server is waited for when it has not taken what was sent, or
    // when nothing is queued either way and the display sleeps waiting
    // for its answer. Nothing queued while the display computes (loading
    // fonts in a new home can take seconds) is no wait on the server.
    const Queues now = Look();
    const bool waiting = now.out > 0 || (now.in == 0 && SleepsInAWait(fThreadId.load()));
    if (!waiting || now.out != last.out || now.in != last.in) stuckSince = Now();
    last = now;
    const long long since = std::max(fBusySince.load(), stuckSince);
    if (Now() - since < bound) continue;
    // Told first: the display thread may meet the shut socket at once.
    fTripped.store(true);
    // Reads and writes on the socket fail from now on; Xlib takes that as
    // the connection's end.
    ::shutdown(fSocket, SHUT_RDWR);
    return;
  }
}

}  // namespace BPrivate
