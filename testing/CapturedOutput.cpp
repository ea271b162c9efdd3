/*
 * Puts a scratch file under the given descriptors while a callback runs, then restores them and
 * returns what the file received.
 */
#include "CapturedOutput.h"

#include <fcntl.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace qdtest {

std::string CapturedOutput(const std::function<void()>& run,
                           std::initializer_list<int> fds) {
  // An unnamed file: nothing is left behind whatever the test does.
  int file = open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (file < 0) return "(no scratch file)";
  // Text already waiting in stdio buffers would otherwise land in the capture.
  std::fflush(nullptr);
  std::vector<std::pair<int, int>> saved;
  for (int fd : fds) {
    saved.emplace_back(fd, dup(fd));
    dup2(file, fd);
  }
  run();
  // Must come before the descriptors go back, or the callback's buffered output would miss the
  // file.
  std::fflush(nullptr);
  for (const auto& [fd, copy] : saved) {
    dup2(copy, fd);
    close(copy);
  }

  std::string out;
  char buffer[512];
  ssize_t got;
  for (off_t at = 0; (got = pread(file, buffer, sizeof buffer, at)) > 0;
       at += got)
    out.append(buffer, static_cast<size_t>(got));
  close(file);
  return out;
}

}  // namespace qdtest
