/*
 * Exercises the thread calls and the clock of OS.h with real threads. The thread tests spawn small
 * bodies that report through a Probe, a latch or a static in the test, then collect them with
 * wait_for_thread before reading the results. Where a test depends on another thread having
 * started, gone to sleep or ended, it polls through the qdtest helpers rather than sleeping for a
 * fixed time.
 */
#include <OS.h>

#include "ThreadState.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>

namespace {

struct Probe {
  // Written by the spawned thread and polled by the test, hence atomics. Zero stands for "not
  // reported yet".
  std::atomic<thread_id> seenId{0};
  std::atomic<pid_t> kernelId{0};
  std::atomic<size_t> stackSize{0};
};

status_t RecordAndReturn(void* data) {
  auto* probe = static_cast<Probe*>(data);
  probe->seenId = find_thread(nullptr);
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    // Stays 0 when the attributes cannot be read, so the stack size test then fails its lower
    // bound instead of passing unproved.
    probe->stackSize = size;
    pthread_attr_destroy(&attributes);
  }
  // Stored last: a test that sees a kernel id can rely on the other two fields being settled.
  probe->kernelId = static_cast<pid_t>(syscall(SYS_gettid));
  return 42;
}

// Waits until the kernel has reaped the thread, so "ended" is certain
// without guessing a delay.
bool AwaitThreadGone(pid_t kernelId) {
  std::string task = "/proc/self/task/" + std::to_string(kernelId);
  struct stat st;
  return qdtest::WaitUntil([&] { return stat(task.c_str(), &st) != 0; },
                           "the thread's end");
}

}  // namespace

TEST(Threads, WaitGivesTheExitValueAndTheThreadKnowsItsId) {
  Probe probe;
  thread_id id = spawn_thread(RecordAndReturn, "probe", B_NORMAL_PRIORITY, &probe);
  ASSERT_GT(id, 0);
  status_t exitValue = 0;
  ASSERT_EQ(wait_for_thread(id, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 42);
  EXPECT_EQ(probe.seenId.load(), id);
}

// The record and its exit value must outlive the kernel thread until a first wait takes them; 42
// can then only come from what was kept.
TEST(Threads, AnEndedThreadCanStillBeWaitedOnOnce) {
  Probe probe;
  thread_id id = spawn_thread(RecordAndReturn, "ended", B_NORMAL_PRIORITY, &probe);
  ASSERT_GT(id, 0);
  ASSERT_TRUE(qdtest::WaitUntil([&] { return probe.kernelId.load() != 0; },
                                "the thread to start"));
  ASSERT_TRUE(AwaitThreadGone(probe.kernelId.load()));

  status_t exitValue = 0;
  EXPECT_EQ(wait_for_thread(id, &exitValue), B_OK);
  EXPECT_EQ(exitValue, 42);
  // Waiting collected it.
  EXPECT_EQ(wait_for_thread(id, &exitValue), B_BAD_THREAD_ID);
}

TEST(Threads, SeveralWaitersAllReturnWhenTheThreadEnds) {
  std::latch release(1);
  thread_id id = spawn_thread(
      [](void* data) -> status_t {
        static_cast<std::latch*>(data)->wait();
        return 7;
      },
      "gated", B_NORMAL_PRIORITY, &release);
  ASSERT_GT(id, 0);

  std::atomic<int> returned{0};
  std::atomic<pid_t> tids[2] = {0, 0};
  auto waiter = [&](int which) {
    tids[which] = ::gettid();
    status_t value = 0;
    // Both may find the record, or the second may come after the first
    // collected it; neither may hang.
    status_t status = wait_for_thread(id, &value);
    if (status == B_OK) {
      EXPECT_EQ(value, 7);
    } else {
      EXPECT_EQ(status, B_BAD_THREAD_ID);
    }
    ++returned;
  };
  qdtest::TestThread a([&] { waiter(0); }), b([&] { waiter(1); });
  // Both are blocked in wait_for_thread before the thread may end.
  for (const auto& tid : tids) {
    ASSERT_TRUE(qdtest::WaitUntil([&] { return tid.load() != 0; }, "a waiter to start"));
    // The id is published before the wait call, so it proves only that the waiter started; the
    // sleeping state shows that it got as far as blocking.
    EXPECT_TRUE(qdtest::AwaitSleeping(tid.load())) << "a waiter never waited";
  }
  release.count_down();
  qdtest::JoinWithin(a, "the first waiter");
  qdtest::JoinWithin(b, "the second waiter");
  EXPECT_EQ(returned.load(), 2);
}

TEST(Threads, BadRequestsAreRefused) {
  EXPECT_EQ(wait_for_thread(-5, nullptr), B_BAD_THREAD_ID);
  EXPECT_EQ(wait_for_thread(INT32_MAX, nullptr), B_BAD_THREAD_ID);
  EXPECT_EQ(spawn_thread(nullptr, "none", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
  EXPECT_EQ(find_thread("named"), B_BAD_VALUE);
  // The test's own thread was not started through the layer.
  EXPECT_LT(find_thread(nullptr), 0);

  // Static, because a lambda passed as a plain function pointer cannot capture. It starts as B_OK
  // so that a thread that never stored its result fails the check.
  static std::atomic<status_t> selfWait{B_OK};
  thread_id id = spawn_thread(
      [](void*) -> status_t {
        selfWait = wait_for_thread(find_thread(nullptr), nullptr);
        return B_OK;
      },
      "self", B_NORMAL_PRIORITY, nullptr);
  // The refused wait on itself must leave the thread collectable by others.
  ASSERT_EQ(wait_for_thread(id, nullptr), B_OK);
  EXPECT_EQ(selfWait.load(), B_NOT_ALLOWED);
}

TEST(Threads, AskedStackSizeIsGiven) {
  // 3145851 bytes, deliberately not a whole number of pages: rounding down to 4096-byte pages
  // would give 3145728 and fail the test, so the size has to be rounded up.
  constexpr size_t kAsked = 3 * 1024 * 1024 + 123;
  Probe probe;
  thread_id id =
      spawn_thread(RecordAndReturn, "stack", B_NORMAL_PRIORITY, &probe, kAsked);
  ASSERT_GT(id, 0);
  ASSERT_EQ(wait_for_thread(id, nullptr), B_OK);
  EXPECT_GE(probe.stackSize.load(), kAsked);
}

TEST(Clock, SystemTimeNeverGoesBack) {
  bigtime_t last = system_time();
  EXPECT_GT(last, 0);
  for (int i = 0; i < 1000; ++i) {
    bigtime_t now = system_time();
    // Equal readings pass, as two calls can fall within one clock tick.
    ASSERT_GE(now, last);
    last = now;
  }
}
