// What a thread is doing in the kernel, for tests that wait until
// another thread sleeps on a lock or a condition, or blocks in a write.
// Linux shows a thread's state in /proc/self/task/<tid>/stat and the
// call it is in in /proc/<pid>/task/<tid>/syscall.
#pragma once

#include <sched.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include "Wait.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace qdtest {

// The state letter of thread `tid` ('R', 'S', ...); 0 when unreadable.
inline char ThreadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The name in parentheses may hold spaces; the state follows it.
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// True once `tid` has been seen sleeping in a row of looks; false, saying
// so, when it was not within the tests' wait bound (a hang guard, not a
// timing claim).
inline bool AwaitSleeping(pid_t tid) {
  constexpr int kInARow = 20;
  const auto end = std::chrono::steady_clock::now() + kWaitBound;
  for (int row = 0; row < kInARow; sched_yield()) {
    if (std::chrono::steady_clock::now() > end) {
      std::fprintf(stderr, "AwaitSleeping: thread %d never slept within %lld s\n",
                   static_cast<int>(tid), static_cast<long long>(kWaitBound.count()));
      return false;
    }
    row = ThreadState(tid) == 'S' ? row + 1 : 0;
  }
  return true;
}

// Whether some thread of process `pid` sleeps inside a write(2) or
// writev(2), as a writer to a terminal whose output is paused does.
// /proc/PID/task/TID/syscall starts with the number of the call a thread
// is blocked in.
inline bool BlockedInWrite(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "syscall");
    long number = -1;
    if (!(in >> number)) continue;
    if (number == SYS_write || number == SYS_writev) return true;
  }
  return false;
}

}  // namespace qdtest
