// Waits until another thread of this process sleeps in the
// kernel, as a thread blocked on a lock or a condition does. Linux shows
// a thread's state in /proc/self/task/<tid>/stat.
#pragma once

#include <sched.h>
#include <sys/types.h>
#include <unistd.h>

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

// True once `tid` has been seen sleeping in a row of looks; false when
// it never was within a bounded number of looks (a hang guard, not a
// timing claim).
inline bool AwaitSleeping(pid_t tid) {
  constexpr int kLooks = 2000000;
  constexpr int kInARow = 20;
  int row = 0;
  for (int i = 0; i < kLooks; ++i) {
    row = ThreadState(tid) == 'S' ? row + 1 : 0;
    if (row >= kInARow) return true;
    sched_yield();
  }
  return false;
}

}  // namespace qdtest
