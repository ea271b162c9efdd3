// Waiting in tests for a state that another thread or process brings.
//
// Every wait of the tests is bounded by kWaitBound, so a test whose
// awaited state never comes fails saying what it waited for instead of
// hanging. The bound says nothing about speed: it is far beyond any
// sane run, also under a sanitizer on a loaded machine. CTest's TIMEOUT
// (set above it for every test) ends a test that hangs anywhere else.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace qdtest {

inline constexpr std::chrono::seconds kWaitBound{180};

// Polls `done` every few milliseconds until it holds; whether it did.
// At the bound it gives up, naming `what` on stderr.
bool WaitUntil(const std::function<bool()>& done,
               const std::string& what = "the awaited state");

// Reaps child `pid`, storing its wait status in *status when given;
// whether it ended by itself. At the bound it names `what` on stderr,
// kills the child and reaps it, so no test leaves one behind.
bool WaitChild(pid_t pid, int* status, const std::string& what);

// A thread of a test that tells when its function has returned, so that
// joining it is bounded: a std::thread cannot be joined with a timeout.
class TestThread {
 public:
  TestThread() = default;
  template <typename F>
  explicit TestThread(F function) {
    auto done = std::make_shared<std::promise<void>>();
    fDone = done->get_future();
    fThread = std::thread([done, function = std::move(function)]() mutable {
      function();
      done->set_value();
    });
  }
  TestThread(TestThread&&) = default;
  TestThread& operator=(TestThread&&) = default;
  // Joins within the bound, as JoinWithin does.
  ~TestThread();

  bool Joinable() const { return fThread.joinable(); }
  std::thread::id Id() const { return fThread.get_id(); }

 private:
  friend void JoinWithin(TestThread& thread, const std::string& what);
  std::thread fThread;
  std::future<void> fDone;
};

// Joins `thread` once its function has returned. A thread still running
// at the bound cannot be left behind safely (it uses the test's state),
// so the test process ends there, naming `what` on stderr.
void JoinWithin(TestThread& thread, const std::string& what);

}  // namespace qdtest
