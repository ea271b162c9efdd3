// A removal on the terminal display under faults from outside: a signal
// while the terminal's output is paused or while the question waits, and
// memory running out. Either way the process ends promptly with the
// terminal given back.
#include "PtySession.h"
#include "TempTree.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

namespace {

using qdtest::PtySession;
using qdtest::TempTree;
using qdtest::WaitUntil;

std::vector<std::string> Environment(const TempTree& tree) {
  return {"BE_DISPLAY=terminal", "TERM=xterm",
          "XDG_CONFIG_HOME=" + tree.Path("config")};
}

// Waits up to `seconds` for the child to end without reading its output;
// -1 if it is still running.
int EndsWithin(pid_t pid, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

// A terminating signal while output is paused (Ctrl-S) ends the run at
// once: the handler never waits for the terminal, and the removal does
// not go on to the end behind it. SIGTERM, SIGINT and SIGHUP first stop
// the removal, whose end then waits for the terminal like any drawing;
// a second one ends the process.
TEST(TerminalFaultsTest, SignalWhileOutputIsPausedEndsTheRun) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(signal));
    TempTree tree;
    tree.Folder("config");
    tree.File("config/Kelvora.Quelldrop");  // not the first run
    // Big enough that the removal is still going on the fastest machine
    // when the signal comes, half a second after the answer.
    tree.Wide("w", 200, 1000);
    PtySession session;
    ASSERT_TRUE(session.Start({QD_TRACKER_FILE, QD_ADDON_FILE, tree.Path("w")},
                              Environment(tree)));
    ASSERT_TRUE(session.WaitFor("Are you sure you want to remove w?"))
        << session.Text();
    session.Send("r");
    ASSERT_TRUE(session.WaitFor("Removing")) << session.Text();
    session.Send("\x13");  // Ctrl-S: the terminal stops taking output
    // Long enough for the window's drawing to fill what the terminal
    // buffers and block on it.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(::kill(session.Pid(), signal), 0);
    if (signal != SIGQUIT) {
      // Sent again only once the first was taken (the removal stands
      // still), or the two would be one pending signal.
      long before = -1;
      ASSERT_TRUE(WaitUntil(
          [&] {
            const long now = tree.Count("w");
            return std::exchange(before, now) == now;
          },
          "the removal to stop"));
      ASSERT_EQ(::kill(session.Pid(), signal), 0);
    }
    const int status = EndsWithin(session.Pid(), 20);
    if (status == -1) {
      session.Send("\x11");  // Ctrl-Q, so the test can end
      session.Wait();
      FAIL() << "still running 20 s after the signal with output paused";
    }
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_GT(tree.Count("w"), 0) << "the removal went on to the end";
  }
}

// Every signal whose default action ends the process gives the terminal
// back when it comes during the question, not only those a shell sends
// (core-dumping ones are left out: they would leave a core behind).
// Nothing was confirmed, so nothing goes, and the status is the signal's.
TEST(TerminalFaultsTest, AnEndingSignalDuringTheQuestionGivesTheTerminalBack) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM,
                     SIGPIPE, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT,
                     SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(strsignal(signal));
    TempTree tree;
    tree.Folder("config");
    tree.File("config/Kelvora.Quelldrop");  // not the first run
    tree.File("x");
    PtySession session;
    ASSERT_TRUE(session.Start({QD_REPO_DIR "/quelldrop", tree.Path("x")},
                              {"BE_DISPLAY=terminal", "TERM=xterm",
                               "XDG_CONFIG_HOME=" + tree.Path("config"),
                               "QD_BUILD_DIR=" QD_BINARY_DIR}));
    ASSERT_TRUE(session.WaitFor("Are you sure you want to remove x?"))
        << session.Text();
    ASSERT_FALSE(session.ModesRestored()) << "raw while asking";
    ASSERT_EQ(::kill(session.Pid(), signal), 0);
    EXPECT_EQ(session.Wait(), 128 + signal) << session.Text();
    EXPECT_TRUE(session.ModesRestored());
    const std::string& raw = session.Raw();
    EXPECT_GT(raw.rfind("\x1b[?25h"), raw.rfind("\x1b[?25l"))
        << "the cursor is shown again";
    EXPECT_TRUE(tree.Exists("x"));
  }
}

}  // namespace

namespace {

// Memory that cannot be had in the middle of a run: the host says so and
// exits 1, and the terminal is given back (modes and cursor), not left
// as an abort would leave it.
TEST(TerminalFaultsTest, MemoryRunningOutIsReportedWithTheTerminalGivenBack) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers' allocators end the process themselves";
#else
  TempTree tree;
  tree.Folder("config");
  tree.File("x");
  PtySession session;
  ASSERT_TRUE(session.Start(
      {QD_TRACKER_FILE, QD_OUT_OF_MEMORY_FILE, tree.Path("x")},
      Environment(tree)));
  const int status = session.Wait();
  EXPECT_EQ(status, 1) << session.Text();
  EXPECT_NE(session.Text().find("out of memory"), std::string::npos)
      << session.Text();
  const std::string& raw = session.Raw();
  ASSERT_NE(raw.rfind("\x1b[?25l"), std::string::npos) << "the window was drawn";
  EXPECT_GT(raw.rfind("\x1b[?25h"), raw.rfind("\x1b[?25l"))
      << "the cursor is shown again";
#endif
}

}  // namespace
