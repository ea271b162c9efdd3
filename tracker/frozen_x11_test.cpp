// An X server that takes the connection but never answers (stopped, as
// on a hung machine): opening the display gives up within its bound,
// says so in one line, and the run goes on as it does with no server. One
// that freezes later, while the removal runs, is given up the same way:
// the removal goes on to its end and says on standard error how it went.
#include "Immutable.h"
#include "PtySession.h"
#include "RemovalWatch.h"
#include "TempTree.h"
#include "Wait.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros would break its headers.
#include "X11Probe.h"

#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>

#include <memory>
#include <string>

namespace {

using qdtest::PtySession;
using qdtest::TempTree;

TEST(FrozenX11Test, OpeningGivesUpAndFallsBackAsWithNoServer) {
  std::string error;
  std::unique_ptr<qdtest::XvfbServer> server =
      qdtest::XvfbServer::Start(false, &error);
  ASSERT_NE(server, nullptr) << error;
  ASSERT_EQ(::kill(server->ServerPid(), SIGSTOP), 0);
  // Woken again before it is stopped for good, whatever fails here.
  struct Resume {
    pid_t pid;
    ~Resume() { ::kill(pid, SIGCONT); }
  } resume{server->ServerPid()};
  struct Case {
    std::string display;  // BE_DISPLAY, unset when empty
    std::string fallback;  // what shows after the one line
  } cases[] = {
      {"", "[ Remove ]"},  // the terminal asks
      {"x11", "nobody could answer the question"},  // a named one: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("BE_DISPLAY=" + c.display);
    TempTree tree;
    tree.Folder("config");
    tree.File("config/Kelvora.Quelldrop");  // not the first run
    tree.File("f");
    PtySession session;
    ASSERT_TRUE(session.Start(
        {QD_REPO_DIR "/quelldrop", "--", "f"},
        {c.display.empty() ? "BE_DISPLAY" : "BE_DISPLAY=" + c.display,
         "DISPLAY=" + server->Name(), "TERM=xterm",
         "XDG_CONFIG_HOME=" + tree.Path("config")},
        tree.Root()));
    EXPECT_TRUE(session.WaitFor("quelldrop: cannot open the x11 display: the X "
                                "server '" + server->Name() + "' did not answer"))
        << session.Text();
    EXPECT_TRUE(session.WaitFor(c.fallback)) << session.Text();
    session.Send("\x1b");
    EXPECT_EQ(session.Wait(), 1) << session.Text();
    EXPECT_TRUE(tree.Exists("f"));
  }
}

// Resumes a stopped process when the test ends, whatever failed.
struct Resume {
  pid_t pid;
  ~Resume() { ::kill(pid, SIGCONT); }
};

// Stops `pid` and waits until it is stopped.
bool Freeze(pid_t pid) {
  if (::kill(pid, SIGSTOP) != 0) return false;
  return qdtest::WaitUntil(
      [&] {
        int status = 0;
        return ::waitpid(pid, &status, WUNTRACED | WNOHANG) == pid &&
               WIFSTOPPED(status);
      },
      "the process to stop");
}

TEST(FrozenX11Test, AServerFrozenDuringTheRemovalIsGivenUp) {
  struct Case {
    const char* what;
    bool locked;  // an entry that stays
    int status;
    std::string says;
  } cases[] = {
      {"everything goes", false, 0, ""},
      {"an entry stays", true, 1, "w/f0/0: Operation not permitted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    std::unique_ptr<qdtest::XvfbServer> server =
        qdtest::XvfbServer::Start(false, &error);
    ASSERT_NE(server, nullptr) << error;
    // The question goes while it is looked at: no failure.
    XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    qdtest::X11Probe probe(server->Name().c_str());
    ASSERT_TRUE(probe.IsOpen());
    // Before the probe closes, which waits on the server.
    Resume resumeServer{server->ServerPid()};
    TempTree tree;
    tree.Folder("config");
    tree.File("config/Kelvora.Quelldrop");  // not the first run
    tree.Wide("w", 100, 1000);
    std::unique_ptr<qdtest::Immutable> lock;
    if (c.locked) {
      lock = std::make_unique<qdtest::Immutable>(tree.Path("w/f0/0"));
      if (!lock->Supported()) GTEST_SKIP() << qdtest::kImmutableUnsupported;
    }
    PtySession session;
    ASSERT_TRUE(session.Start(
        {QD_REPO_DIR "/quelldrop", "--", "w"},
        {"BE_DISPLAY=x11", "DISPLAY=" + server->Name(),
         "XDG_CONFIG_HOME=" + tree.Path("config"),
         "QD_BUILD_DIR=" QD_BINARY_DIR},
        tree.Root()));
    Window question = None;
    ASSERT_TRUE(qdtest::WaitUntil(
        [&] {
          question = probe.FindByTitle("Quelldrop");
          return question != None && probe.IsMapped(question);
        },
        "the question"));
    qdtest::RemovalWatch watched;
    watched.Watch(tree.Path("w"));
    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.window = question;
    key.xkey.root = DefaultRootWindow(probe.Connection());
    key.xkey.same_screen = True;
    key.xkey.keycode = XKeysymToKeycode(probe.Connection(), XK_r);
    ASSERT_TRUE(qdtest::WaitUntil(
        [&] {
          if (!probe.IsMapped(question)) return true;
          XSendEvent(probe.Connection(), question, False, NoEventMask, &key);
          XSync(probe.Connection(), False);
          return false;
        },
        "the question answered"));
    ASSERT_TRUE(watched.FirstRemoval());
    // The server freezes while the run is held: all the run does from
    // here on meets a server that takes nothing.
    ASSERT_TRUE(Freeze(session.Pid()));
    Resume resumeRun{session.Pid()};
    ASSERT_TRUE(Freeze(server->ServerPid()));
    ::kill(session.Pid(), SIGCONT);
    EXPECT_EQ(session.Wait(), c.status) << session.Text();
    const std::string said = session.Text();
    for (const std::string& line :
         {"quelldrop: the X server '" + server->Name() +
              "' did not answer within 5 seconds",
          std::string("quelldrop: the X display was lost; going on without "
                      "windows")})
      EXPECT_NE(said.find(line), std::string::npos) << said;
    if (!c.says.empty()) {
      EXPECT_NE(said.find(c.says), std::string::npos) << said;
      EXPECT_TRUE(tree.Exists("w/f0/0"));
    } else {
      EXPECT_FALSE(tree.Exists("w"));
    }
  }
}

}  // namespace
