// A removal on the terminal display under faults from outside: a signal
// while the terminal's output is paused or while the question waits, and
// memory running out. Either way the process ends promptly with the
// terminal given back.
#include "PtySession.h"
#include "TempTree.h"
#include "ThreadState.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

using qdtest::PtySession;
using qdtest::TempTree;
using qdtest::WaitUntil;

std::vector<std::string> Environment(const TempTree& tree) {
  return {"BE_DISPLAY=terminal", "TERM=xterm",
          "XDG_CONFIG_HOME=" + tree.Path("config")};
}

// Whether `signal` is pending for the process `pid` as a whole, as a
// signal sent with kill is until a thread takes it.
bool Pending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("ShdPnd:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (signal - 1)) & 1;
  }
  return false;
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
    // Far more than is removed in the moment between the first blocked
    // write and the signal.
    tree.Wide("w", 40, 1000);
    PtySession session;
    ASSERT_TRUE(session.Start({QD_TRACKER_FILE, QD_ADDON_FILE, tree.Path("w")},
                              Environment(tree)));
    ASSERT_TRUE(session.WaitFor("Are you sure you want to remove w?"))
        << session.Text();
    session.Send("\x13");  // Ctrl-S: the terminal stops taking output
    session.Send("r");
    // The progress window's first frame blocks on the paused terminal.
    ASSERT_TRUE(qdtest::WaitUntil([&] { return qdtest::BlockedInWrite(session.Pid()); },
                                  "a write blocked on the paused terminal"));
    ASSERT_EQ(::kill(session.Pid(), signal), 0);
    if (signal != SIGQUIT) {
      // Sent again only once the first was taken, or the two would be
      // one pending signal.
      ASSERT_TRUE(WaitUntil([&] { return !Pending(session.Pid(), signal); },
                            "the first signal taken"));
      ASSERT_EQ(::kill(session.Pid(), signal), 0);
    }
    // Output stays paused: an end that needs the terminal never comes.
    EXPECT_EQ(session.Wait(), 128 + signal);
    EXPECT_GT(tree.Count("w"), 0) << "the removal went on to the end";
  }
}

// Every signal whose default action ends the process gives the terminal
// back when it comes during the question, not only those a shell sends
// (core-dumping ones are left out: they would leave a core behind; and
// SIGPIPE, which the run ignores).
// Nothing was confirmed, so nothing goes, and the status is the signal's.
TEST(TerminalFaultsTest, AnEndingSignalDuringTheQuestionGivesTheTerminalBack) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM,
                     SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT,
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

namespace {

// Memory, threads or descriptors used up before the question is asked:
// under each limit the run either asks (and is answered Escape) or names
// what failed on a line of its own; it never aborts, never removes, and
// gives the terminal back. The limits sweep the points where the host,
// the displays and their threads come to need what is left.
TEST(TerminalFaultsTest, ResourcesUsedUpBeforeTheQuestionAreNamed) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers need more address space than any limit here";
#else
  std::vector<std::string> limits;
  for (int megabytes = 20; megabytes <= 70; megabytes += 2)
    limits.push_back("--as=" + std::to_string(megabytes * 1000000));
  // Fewer descriptors, with those a test runner leaves open to its
  // children, keep the loader from starting the wrapper's shell at all.
  for (int descriptors = 6; descriptors <= 9; descriptors++)
    limits.push_back("--nofile=" + std::to_string(descriptors));
  for (const std::string& limit : limits) {
    SCOPED_TRACE(limit);
    TempTree tree;
    tree.Folder("config");
    tree.File("config/Kelvora.Quelldrop");  // not the first run
    tree.File("f");
    PtySession session;
    ASSERT_TRUE(session.Start(
        {"/usr/bin/prlimit", limit, QD_REPO_DIR "/quelldrop", "--", "f"},
        {"BE_DISPLAY", "DISPLAY", "TERM=xterm",
         "XDG_CONFIG_HOME=" + tree.Path("config")},
        tree.Root()));
    const bool asked = session.WaitFor("[ Remove ]");
    if (asked) session.Send("\x1b");
    const int status = session.Wait();
    const std::string text = session.Text();
    // A selected entry is held open from the start: with no descriptor
    // left for that, the selection is refused.
    if (status == 2) {
      EXPECT_NE(text.find("quelldrop: f: cannot be held open"), std::string::npos)
          << text;
    } else {
      EXPECT_EQ(status, 1) << text;
    }
    EXPECT_TRUE(session.ModesRestored());
    EXPECT_TRUE(tree.Exists("f"));
    EXPECT_EQ(text.find("terminate called"), std::string::npos) << text;
    if (!asked && status != 2) {
      EXPECT_TRUE(text.find("quelldrop: cannot") != std::string::npos ||
                  text.find("quelldrop: out of memory") != std::string::npos ||
                  text.find("quelldrop: the display stopped") != std::string::npos)
          << text;
    }
  }
#endif
}

}  // namespace

namespace {

// Standard error a pipe whose reader has gone: what the run writes there
// reaches nobody (EPIPE), and the run ends as it would have, with its own
// status rather than SIGPIPE's.
TEST(TerminalFaultsTest, StandardErrorNobodyReadsIsNoReasonToDie) {
  TempTree tree;
  tree.Folder("config");
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  tree.File("x");
  const std::string config = tree.Path("config");
  const std::string x = tree.Path("x");
  PtySession session;
  ASSERT_TRUE(session.Fork([&] {
    int ends[2];
    if (::pipe(ends) != 0) return 120;
    ::close(ends[0]);
    ::dup2(ends[1], STDERR_FILENO);
    ::setenv("BE_DISPLAY", "terminal", 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("QD_BUILD_DIR", QD_BINARY_DIR, 1);
    ::execl(QD_REPO_DIR "/quelldrop", "quelldrop", x.c_str(),
            static_cast<char*>(nullptr));
    return 127;
  }));
  ASSERT_TRUE(session.WaitFor("Are you sure you want to remove x?"))
      << session.Text();
  session.Send("c");  // declined: a line for standard error
  EXPECT_EQ(session.Wait(), 1) << session.Text();
  EXPECT_TRUE(tree.Exists("x"));
}

}  // namespace
