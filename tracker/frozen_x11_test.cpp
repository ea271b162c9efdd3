// An X server that takes the connection but never answers (stopped, as
// on a hung machine): opening the display gives up within its bound,
// says so in one line, and the run goes on as it does with no server.
#include "PtySession.h"
#include "TempTree.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <signal.h>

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

}  // namespace
