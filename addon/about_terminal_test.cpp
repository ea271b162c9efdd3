// The built Quelldrop file executed as a program, in a real pseudo-
// terminal on the terminal display: the about alert is answered by
// typing, and a recording script stands in for the user's browser.
#include "PtySession.h"
#include "TempTree.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace {

using qdtest::PtySession;
using qdtest::TempTree;
using qdtest::WaitUntil;

constexpr char kOrderPage[] = "https://www.kelvora.example/order/quelldrop";
constexpr char kHomepage[] = "https://www.kelvora.example/";

// The browser is started detached and not waited for. This test process
// becomes the subreaper of its descendants, so the orphaned browser is
// handed to it, and Calls() can wait for every one to end before
// reading what they recorded: no guessing how long to wait.
class AboutTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(prctl(PR_GET_CHILD_SUBREAPER, &fWasSubreaper), 0);
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    tree.Folder("config");
    tree.Folder("empty-bin");
    tree.File("browser",
              "#!/bin/sh\n"
              "{ echo call; for a in \"$@\"; do printf 'arg %s\\n' \"$a\"; "
              "done; } >> '" + tree.Path("calls") + "'\n");
    ASSERT_EQ(chmod(tree.Path("browser").c_str(), 0700), 0);
  }
  void TearDown() override {
    ReapAll();
    prctl(PR_SET_CHILD_SUBREAPER, fWasSubreaper);
  }

  // Runs the file with `args` under `env` (added to the usual ones),
  // waits for the about alert, types `keys` and returns the exit status;
  // -1, with `shown` false, when the alert did not show.
  int Run(const std::vector<std::string>& args, const std::string& keys,
          const std::vector<std::string>& env) {
    std::vector<std::string> argv{QD_ADDON_FILE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment{
        "BE_DISPLAY=terminal", "TERM=xterm",
        "XDG_CONFIG_HOME=" + tree.Path("config")};
    environment.insert(environment.end(), env.begin(), env.end());
    PtySession session;
    shown = session.Start(argv, environment) &&
            session.WaitFor("Homepage: www.kelvora.example/") &&
            session.WaitFor("Godspeed");
    screen = session.Text();
    if (!shown) return -1;  // the session's end kills the program
    session.Send(keys);
    return session.Wait();
  }
  int Run(const std::vector<std::string>& args, const std::string& keys) {
    return Run(args, keys, {"BROWSER=" + tree.Path("browser")});
  }

  // The argument vectors of every browser started so far, once each of
  // them has ended; clears the record.
  std::vector<std::vector<std::string>> Calls() {
    ReapAll();
    std::vector<std::vector<std::string>> calls;
    std::ifstream in(tree.Path("calls"));
    for (std::string line; std::getline(in, line);) {
      if (line == "call")
        calls.emplace_back();
      else if (line.rfind("arg ", 0) == 0 && !calls.empty())
        calls.back().push_back(line.substr(4));
    }
    in.close();
    unlink(tree.Path("calls").c_str());
    return calls;
  }

  TempTree tree;
  bool shown = false;
  std::string screen;

 private:
  // Until no child is left: the browsers were orphaned to this process.
  static void ReapAll() {
    EXPECT_TRUE(WaitUntil(
        [] { return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; },
        "every browser started to end"));
  }
  int fWasSubreaper = 0;
};

TEST_F(AboutTerminalTest, ButtonsStartTheBrowserOnTheirPage) {
  tree.File("keep");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string keys;
    const char* address;  // null: the browser is not started
  };
  const Case cases[] = {
      {"Register", {}, "r", kOrderPage},
      {"Homepage", {}, "h", kHomepage},
      {"Godspeed", {}, "g", nullptr},
      {"Enter, the default Godspeed", {}, "\r", nullptr},
      {"Escape, no button", {}, "\x1b", nullptr},
      // Arguments change nothing: the same alert, nothing removed.
      {"1 with a path", {tree.Path("keep")}, "1", kOrderPage},
      {"2 with options", {"--help", "-v", ""}, "2", kHomepage},
      {"3 with paths", {tree.Path("keep"), "/"}, "3", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int status = Run(c.args, c.keys);
    ASSERT_TRUE(shown) << screen;
    EXPECT_EQ(status, 0);
    EXPECT_NE(screen.find("Install in /boot/home/config/add-ons/Tracker"),
              std::string::npos)
        << screen;
    std::vector<std::vector<std::string>> calls = Calls();
    if (c.address == nullptr) {
      EXPECT_TRUE(calls.empty());
    } else {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0], std::vector<std::string>{c.address});
    }
    EXPECT_TRUE(tree.Exists("keep"));
  }
  EXPECT_FALSE(tree.Exists("config/Kelvora.Quelldrop"))
      << "the about box wrote the settings file";
}

// A browser that is nowhere to be found: a missing $BROWSER, or no
// $BROWSER and no xdg-open on PATH. A second alert says so and names the
// page's address, to open by hand; the program ends as always.
TEST_F(AboutTerminalTest, MissingBrowserIsToldAndStillEndsWithZero) {
  const std::vector<std::string> environments[] = {
      {"BROWSER=" + tree.Path("absent/browser")},
      {"BROWSER", "PATH=" + tree.Path("empty-bin")},
  };
  struct Case {
    const char* keys;
    const char* address;
  } cases[] = {
      {"r", "https://www.kelvora.example/order/quelldrop"},
      {"h", "https://www.kelvora.example/"},
  };
  for (const std::vector<std::string>& env : environments) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(env) + " " + c.keys);
      std::vector<std::string> environment{
          "BE_DISPLAY=terminal", "TERM=xterm",
          "XDG_CONFIG_HOME=" + tree.Path("config")};
      environment.insert(environment.end(), env.begin(), env.end());
      PtySession session;
      ASSERT_TRUE(session.Start({QD_ADDON_FILE}, environment));
      ASSERT_TRUE(session.WaitFor("Godspeed")) << session.Text();
      session.Send(c.keys);
      EXPECT_TRUE(session.WaitFor("No web browser could be started."))
          << session.Text();
      EXPECT_TRUE(session.WaitFor(c.address)) << session.Text();
      session.Send("\r");
      EXPECT_EQ(session.Wait(), 0);
      EXPECT_TRUE(Calls().empty());
    }
  }
}

// A terminal too small for the about box loses none of its lines: it
// says so and waits, and a resize shows the box whole, answered as ever.
TEST_F(AboutTerminalTest, ATerminalTooSmallWaitsForAResizeAndLosesNoLine) {
  PtySession session(30, 10);
  ASSERT_TRUE(session.Start({QD_ADDON_FILE},
                            {"BE_DISPLAY=terminal", "TERM=xterm",
                             "XDG_CONFIG_HOME=" + tree.Path("config"),
                             "BROWSER=" + tree.Path("browser")}));
  ASSERT_TRUE(session.WaitFor("Terminal too small")) << session.Text();
  EXPECT_EQ(session.Text().find("Godspeed"), std::string::npos);
  winsize large{};
  large.ws_col = 80;
  large.ws_row = 24;
  ASSERT_EQ(::ioctl(session.Master(), TIOCSWINSZ, &large), 0);
  for (const char* line :
       {"a \"shift-delete\" surrogate Tracker add-on.",
        "Like it? Press Register to order your copy.",
        "Homepage: www.kelvora.example/", "Godspeed"})
    ASSERT_TRUE(session.WaitFor(line)) << line << "\n" << session.Text();
  session.Send("g");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
