/*
 * Repeats write, advancing past the bytes each call took, until none remain or a call fails for
 * good.
 */
#include "display/WriteAll.h"

#include <cerrno>
#include <unistd.h>

namespace BPrivate {

void WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace BPrivate
