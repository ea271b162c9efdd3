// Test helper: what a piece of code writes on this process's standard
// output (and, when asked, standard error), through a scratch file put
// under those descriptors while it runs.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace qdtest {

inline std::string CapturedOutput(
    const std::function<void()>& run,
    std::initializer_list<int> fds = {STDOUT_FILENO}) {
  char name[] = "/tmp/addon_output.XXXXXX";
  int file = mkstemp(name);
  if (file < 0) return "(no scratch file)";
  unlink(name);
  std::fflush(nullptr);
  std::vector<std::pair<int, int>> saved;
  for (int fd : fds) {
    saved.emplace_back(fd, dup(fd));
    dup2(file, fd);
  }
  run();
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
