// The watch gives the X server up only while the display waits on it:
// what was sent lies unread, or the display sleeps awaiting a reply with
// nothing queued. A display that computes for long with nothing queued
// (fontconfig's first scan in a new home) is not waiting on the server.
#include "display/x11/ServerWatch.h"

#include "Wait.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace BPrivate {
namespace {

using namespace std::chrono_literals;

class ServerWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    std::string error;
    watch = ServerWatch::Start(fds[0], kBound, &error);
    ASSERT_NE(watch, nullptr) << error;
  }
  void TearDown() override {
    watch.reset();
    ::close(fds[0]);
    ::close(fds[1]);
  }
  static constexpr std::chrono::milliseconds kBound{200};
  int fds[2] = {-1, -1};  // [0] the display's end, [1] the server's
  std::unique_ptr<ServerWatch> watch;
};

TEST_F(ServerWatchTest, ComputingWithNothingQueuedIsNoWaitOnTheServer) {
  ServerWatch::Busy busy(*watch);
  const auto until = std::chrono::steady_clock::now() + kBound * 8;
  volatile unsigned long work = 0;
  while (std::chrono::steady_clock::now() < until) work = work + 1;
  EXPECT_FALSE(watch->Tripped());
}

TEST_F(ServerWatchTest, AwaitingAReplyThatNeverComesIsGivenUp) {
  ServerWatch::Busy busy(*watch);
  // As Xlib waits for a reply: the shut socket ends the wait.
  pollfd reply{fds[0], POLLIN, 0};
  ASSERT_TRUE(qdtest::WaitUntil(
      [&] { return ::poll(&reply, 1, 100) > 0 && watch->Tripped(); },
      "the watch to give the server up"));
}

TEST_F(ServerWatchTest, WhatTheServerNeverReadsIsGivenUp) {
  const char request[64] = {};
  ASSERT_EQ(::write(fds[0], request, sizeof request), static_cast<ssize_t>(sizeof request));
  ServerWatch::Busy busy(*watch);
  volatile unsigned long work = 0;
  ASSERT_TRUE(qdtest::WaitUntil(
      [&] {
        for (int i = 0; i < 100000; ++i) work = work + 1;  // computing, not asleep
        return watch->Tripped();
      },
      "the watch to give the server up"));
}

}  // namespace
}  // namespace BPrivate
