#include "display/WakeEvent.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace BPrivate {

WakeEvent::WakeEvent() : fFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent() {
  if (fFd >= 0) close(fFd);
}

void WakeEvent::Signal(int fd) {
  if (fd < 0) return;
  const int savedErrno = errno;  // handlers must leave errno as it was
  uint64_t one = 1;
  // EAGAIN means the counter is already non-zero: the poller will wake.
  while (write(fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  errno = savedErrno;
}

void WakeEvent::Drain() {
  uint64_t count;
  while (read(fFd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

}  // namespace BPrivate
