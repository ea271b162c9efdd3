/*
 * Bounds the waits of tests on conditions, child processes and threads. WaitUntil is the polling
 * loop, and WaitChild runs it over a non-blocking waitpid. JoinWithin waits on a thread's future
 * instead, and the TestThread destructor goes through it too.
 */
#include "Wait.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace qdtest {

bool WaitUntil(const std::function<bool()>& done, const std::string& what) {
  const auto end = std::chrono::steady_clock::now() + kWaitBound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      std::fprintf(stderr, "WaitUntil: %s never came within %lld s\n",
                   what.c_str(), static_cast<long long>(kWaitBound.count()));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

namespace {

// waitpid, retried on EINTR; its result.
pid_t Reap(pid_t pid, int* status, int options) {
  pid_t result;
  while ((result = ::waitpid(pid, status, options)) < 0 && errno == EINTR) {
  }
  return result;
}

}  // namespace

bool WaitChild(pid_t pid, int* status, const std::string& what) {
  int ignored = 0;
  int* into = status != nullptr ? status : &ignored;
  pid_t reaped = 0;
  const bool ended = WaitUntil(
      [&] {
        // 0 means the child still runs. A waitpid error gives -1, which also ends the polling, and
        // the comparison with pid below then reports false.
        reaped = Reap(pid, into, WNOHANG);
        return reaped != 0;
      },
      what + " to end");
  if (ended) return reaped == pid;
  ::kill(pid, SIGKILL);
  Reap(pid, into, 0);  // SIGKILL cannot be caught: this returns
  return false;
}

TestThread::~TestThread() {
  if (fThread.joinable()) JoinWithin(*this, "a test's thread");
}

void JoinWithin(TestThread& thread, const std::string& what) {
  // A default-made or already joined thread stops here, before its future is touched: a
  // default-made one has no state to wait on.
  if (!thread.fThread.joinable()) return;
  if (thread.fDone.wait_for(kWaitBound) != std::future_status::ready) {
    std::fprintf(stderr, "JoinWithin: %s did not end within %lld s\n",
                 what.c_str(), static_cast<long long>(kWaitBound.count()));
    std::fflush(stderr);
    std::abort();
  }
  thread.fThread.join();
}

}  // namespace qdtest
