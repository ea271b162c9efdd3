/*
 * Checks how a process ends, or goes on, when signals reach it under the installed handler. Most
 * cases kill the process they run in, so each body runs in a forked child while the parent reads
 * back its wait status and a pipe. The give-back hook writes one byte to that pipe. Handlers and
 * stop state are process-wide, and only the children touch them here, so no case inherits
 * another's.
 */
#include "kernel/FatalSignals.h"

#include "Wait.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>

namespace {

using BPrivate::FatalSignals;

int gGiveBackPipe = -1;
// The type a signal handler may write while ordinary code reads it.
volatile sig_atomic_t gStoppedBy = 0;

void GiveBack() {
  // write may be called from a signal handler, where stdio may not. A failed write shows up as
  // gaveBack being false.
  if (::write(gGiveBackPipe, "g", 1) < 0) {
  }
}

void Stop(int signal) { gStoppedBy = signal; }

// A child ended by SIGTERM, 15, reads as 143, the shell's convention.
struct End {
  int status;      // the exit status, or 128 + the ending signal
  bool gaveBack;   // the give-back hook ran
};

// Runs `body` in a child that has the give-back hook set and then exits
// 0, or 1 when no stop came although one was asked for.
End RunInChild(const std::function<void()>& body) {
  int pipeFds[2];
  EXPECT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    // Several children die of signals that dump core; a zero limit keeps them from leaving files.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Set before the body runs, since the hook takes no argument and finds the pipe here.
    gGiveBackPipe = pipeFds[1];
    // A body that returns leaves through _exit, so the exit handlers and buffered output copied
    // from the parent are not run twice.
    body();
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  int status = 0;
  EXPECT_TRUE(qdtest::WaitChild(pid, &status, "the child"));
  char byte;
  // With both write ends closed, a pipe nobody wrote to gives end of file, 0. Had the parent kept
  // its own end open, this read would block forever.
  const bool gaveBack = ::read(pipeFds[0], &byte, 1) == 1;
  ::close(pipeFds[0]);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
          gaveBack};
}

}  // namespace

TEST(FatalSignalsTest, EndsAsTheSignalWouldAfterGivingBack) {
  struct Case {
    const char* what;
    std::function<void()> body;
    End expected;
  };
  const Case cases[] = {
      {"an ending signal", [] {
         FatalSignals::SetGiveBack(GiveBack);
         ::raise(SIGUSR1);
       },
       {128 + SIGUSR1, true}},
      {"a real-time one", [] {
         FatalSignals::SetGiveBack(GiveBack);
         ::raise(SIGRTMIN + 1);
       },
       {128 + SIGRTMIN + 1, true}},
      {"no hook, nothing given back", [] {
         FatalSignals::SetGiveBack(GiveBack);
         // The handlers stay installed; only the hook is gone, so the signal still ends the child.
         FatalSignals::SetGiveBack(nullptr);
         ::raise(SIGALRM);
       },
       {128 + SIGALRM, false}},
      {"an ignored signal stays ignored", [] {
         ::signal(SIGUSR2, SIG_IGN);
         // The first call installs the handlers and skips signals ignored at that moment, so
         // SIG_IGN has to be set before it.
         FatalSignals::SetGiveBack(GiveBack);
         ::raise(SIGUSR2);
       },
       {0, false}},
      {"the first stop signal stops, and the process goes on", [] {
         FatalSignals::SetGiveBack(GiveBack);
         FatalSignals::StopOn({SIGTERM, SIGHUP}, Stop);
         ::raise(SIGHUP);
         ::_exit(gStoppedBy == SIGHUP ? 0 : 1);
       },
       {0, false}},
      {"a second one ends it", [] {
         FatalSignals::SetGiveBack(GiveBack);
         // One stopped flag serves all chosen signals: SIGHUP uses it up, and SIGTERM, though
         // never seen before, ends the child.
         FatalSignals::StopOn({SIGTERM, SIGHUP}, Stop);
         ::raise(SIGHUP);
         ::raise(SIGTERM);
       },
       {128 + SIGTERM, true}},
      {"a stop asked from a window stops, and the process goes on", [] {
         FatalSignals::SetGiveBack(GiveBack);
         const bool before = FatalSignals::CanStopAsIf(SIGINT);
         FatalSignals::StopOn({SIGINT}, Stop);
         const bool could = FatalSignals::CanStopAsIf(SIGINT);
         const bool stopped = FatalSignals::StopAsIf(SIGINT);
         ::_exit(!before && could && stopped && gStoppedBy == SIGINT &&
                         !FatalSignals::CanStopAsIf(SIGINT)
                     ? 0
                     : 1);
       },
       {0, false}},
      {"a signal after it is a second one", [] {
         FatalSignals::SetGiveBack(GiveBack);
         FatalSignals::StopOn({SIGINT}, Stop);
         FatalSignals::StopAsIf(SIGINT);
         ::raise(SIGINT);
       },
       {128 + SIGINT, true}},
      {"none asked for a signal not chosen, twice, or while an alert waits",
       [] {
         FatalSignals::SetGiveBack(GiveBack);
         FatalSignals::StopOn({SIGTERM}, Stop);
         bool any = FatalSignals::StopAsIf(SIGINT);
         {
           FatalSignals::EndingAtOnce asking;
           // The refusal must not use up the single stop: the guard's count is tested before the
           // flag is set, so the next SIGTERM can still stop.
           any = any || FatalSignals::StopAsIf(SIGTERM);
         }
         if (any || gStoppedBy != 0) ::_exit(1);
         const bool first = FatalSignals::StopAsIf(SIGTERM);
         const bool second = FatalSignals::StopAsIf(SIGTERM);
         ::_exit(first && !second && gStoppedBy == SIGTERM ? 0 : 1);
       },
       {0, false}},
      {"one while an alert waits ends it", [] {
         FatalSignals::SetGiveBack(GiveBack);
         FatalSignals::StopOn({SIGTERM}, Stop);
         FatalSignals::EndingAtOnce asking;
         ::raise(SIGTERM);
       },
       {128 + SIGTERM, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const End end = RunInChild(c.body);
    EXPECT_EQ(end.status, c.expected.status);
    EXPECT_EQ(end.gaveBack, c.expected.gaveBack);
  }
}

// A fault is taken again under the action it had before (here the
// default), after the terminal was given back.
TEST(FatalSignalsTest, AFaultEndsTheProcessAfterGivingBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers handle faults themselves";
#else
  const End end = RunInChild([] {
    FatalSignals::SetGiveBack(GiveBack);
    // The kernel's own fault is not raised again: the handler restores the default action and
    // returns, and the repeated store then kills the child.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
  });
  EXPECT_EQ(end.status, 128 + SIGSEGV);
  EXPECT_TRUE(end.gaveBack);
#endif
}
