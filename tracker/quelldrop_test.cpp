// ./quelldrop end to end on the terminal display, in a real pseudo-
// terminal: the alerts are answered by typing, as a person would.
#include "PtySession.h"
#include "RemovalWatch.h"
#include "ScreenModel.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qdtest::PtySession;
using qdtest::TempTree;

class QuelldropTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.Folder("config"); }

  void Start(PtySession& session, const std::vector<std::string>& paths,
             std::vector<std::string> env = {}) {
    std::vector<std::string> argv{QD_REPO_DIR "/quelldrop"};
    for (const std::string& p : paths) argv.push_back(tree.Path(p));
    env.insert(env.end(), {"BE_DISPLAY=terminal",
                           "XDG_CONFIG_HOME=" + tree.Path("config"),
                           "QD_BUILD_DIR=" QD_BINARY_DIR, "TERM=xterm"});
    ASSERT_TRUE(session.Start(argv, env));
  }
  // The user's arguments exactly as given, run in the tree's root, after
  // `prefix` (a program that sets up the run: a user, a limit).
  void StartRaw(PtySession& session, const std::vector<std::string>& args,
                std::vector<std::string> prefix = {}) {
    std::vector<std::string> argv = std::move(prefix);
    argv.push_back(QD_REPO_DIR "/quelldrop");
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(session.Start(argv, {"BE_DISPLAY=terminal",
                                     "XDG_CONFIG_HOME=" + tree.Path("config"),
                                     "QD_BUILD_DIR=" QD_BINARY_DIR, "TERM=xterm"},
                              tree.Root()));
  }
  // F holding a, b and S, S holding c.
  void MakeF() {
    tree.Folder("F");
    tree.File("F/a");
    tree.File("F/b");
    tree.Folder("F/S");
    tree.File("F/S/c");
  }
  TempTree tree;
};

TEST_F(QuelldropTerminalTest, FirstRunThenCancelThenRemoveThenNoNotice) {
  MakeF();
  {
    PtySession first;
    Start(first, {"F"});
    ASSERT_TRUE(first.WaitFor("first time you run")) << first.Text();
    first.Send("\r");  // "Continue", the only button
    ASSERT_TRUE(first.WaitFor("Are you sure you want to remove F?")) << first.Text();
    first.Send("c");
    EXPECT_EQ(first.Wait(), 1) << "cancelled: the entry is still there";
  }
  EXPECT_EQ(tree.Count("F"), 5) << "cancelled: nothing removed";
  EXPECT_TRUE(tree.Exists("config/Kelvora.Quelldrop"));

  PtySession second;
  Start(second, {"F"});
  ASSERT_TRUE(second.WaitFor("Are you sure you want to remove F?")) << second.Text();
  second.Send("r");
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_EQ(second.Text().find("first time"), std::string::npos);
  EXPECT_FALSE(tree.Exists("F"));
}

TEST_F(QuelldropTerminalTest, ConfirmationAnsweredByEachKind) {
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  struct Case {
    const char* keys;
    bool removed;
  } cases[] = {
      {"C", false}, {"r", true},    {"1", false},
      {"2", true},  {"\r", true},   {"\x1b", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
    tree.File("x");
    tree.File("y");
    PtySession session;
    Start(session, {"x", "y"});
    ASSERT_TRUE(session.WaitFor("remove the files?")) << session.Text();
    session.Send(c.keys);
    EXPECT_EQ(session.Wait(), c.removed ? 0 : 1);
    EXPECT_EQ(tree.Exists("x"), !c.removed);
    EXPECT_EQ(tree.Exists("y"), !c.removed);
  }
}

// Escape while the progress box shows stops the removal as a first
// Ctrl-C does: nothing more goes, what stayed is named, the status is
// 130; the line under the box said so. (During the question, Escape
// only cancels: ConfirmationAnsweredByEachKind.)
TEST_F(QuelldropTerminalTest, EscapeDuringTheRemovalStopsItAsCtrlCDoes) {
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  tree.Wide("big", 100, 1000);
  PtySession session;
  Start(session, {"big"});
  ASSERT_TRUE(session.WaitFor("Are you sure you want to remove big?"))
      << session.Text();
  qdtest::RemovalWatch watched;
  watched.Watch(tree.Path("big"));
  session.Send("r");
  // Typed while the run is held once the walk has begun: it cannot end
  // before the display has read the key.
  ASSERT_TRUE(watched.FirstRemoval());
  ASSERT_EQ(::kill(session.Pid(), SIGSTOP), 0);
  session.Send("\x1b");
  ASSERT_EQ(::kill(session.Pid(), SIGCONT), 0);
  EXPECT_EQ(session.Wait(), 130) << session.Text();
  EXPECT_GT(tree.Count("big"), 1000) << "the removal went on";
  const std::string text = session.Text();
  EXPECT_NE(text.find("Esc stops"), std::string::npos) << text;
  // What stayed is named, as after Ctrl-C, and the stop is told as the
  // person's own (no signal was sent).
  EXPECT_EQ(text.find("SIGINT"), std::string::npos) << text;
  const size_t stopped = text.find("stopped from the progress window");
  ASSERT_NE(stopped, std::string::npos) << text;
  EXPECT_NE(text.find(tree.Path("big") + ": ", stopped), std::string::npos)
      << text;
  EXPECT_TRUE(session.ModesRestored());
}

// A name holding a line break, a control or a bidi mark cannot write the
// question's lines: it shows on the question's one line in its escaped
// form, and Remove removes that entry and nothing beside it.
TEST_F(QuelldropTerminalTest, OddNamesShowEscapedInTheQuestionAndGo) {
  tree.File("config/Kelvora.Quelldrop");
  struct Case {
    std::string name;
    std::string shown;
  } cases[] = {
      {"r?\nOK\nGo", "r?\\nOK\\nGo"},  // the box is 46 columns inside
      {"a\tb", "a\\tb"},
      {"a\x1b[2Jb", "a\\x1b[2Jb"},
      {"a\xe2\x80\xae" "b", "a\\u{202e}b"},  // U+202E
      {"plain.txt", "plain.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.name));
    tree.File("keep");
    tree.File(c.name);
    PtySession session;
    Start(session, {c.name});
    const std::string question = "remove " + c.shown + "?";
    ASSERT_TRUE(session.WaitFor(question)) << session.Text();
    qdtest::ScreenModel screen(80, 24);
    screen.Feed(session.Raw());
    bool oneLine = false;
    for (int y = 0; y < screen.Rows(); ++y)
      oneLine = oneLine || screen.Row(y).find(question) != std::string::npos;
    EXPECT_TRUE(oneLine) << screen.Dump();
    session.Send("r");
    EXPECT_EQ(session.Wait(), 0) << session.Text();
    EXPECT_FALSE(tree.Exists(c.name));
    EXPECT_TRUE(tree.Exists("keep"));
  }
}

// Files named like options are present; what each argument vector
// removes once the question is answered "Remove", and its status.
TEST_F(QuelldropTerminalTest, ArgumentVectorsAgainstWhatIsRemoved) {
  tree.File("config/Kelvora.Quelldrop");
  const std::vector<std::string> names{"--", "-rf", "-x", "keep"};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> removed;
    int status;
    const char* says;  // in the output
  } cases[] = {
      {{"--", "keep"}, {"keep"}, 0, "remove keep?"},
      {{"--", "--", "keep"}, {"--", "keep"}, 0, "remove the files?"},
      {{"--", "-rf", "-x"}, {"-rf", "-x"}, 0, "remove the files?"},
      {{"./-rf"}, {"-rf"}, 0, "remove -rf?"},
      {{"-rf"}, {}, 2, "quelldrop: -rf: unknown option"},
      {{"keep", "-x"}, {}, 2, "quelldrop: -x: unknown option"},
      {{"--version", "keep"}, {}, 0, "quelldrop " QD_VERSION},
      {{}, {}, 2, "quelldrop: no PATH given"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    for (const std::string& name : names) tree.File(name);
    PtySession session;
    StartRaw(session, c.args);
    ASSERT_TRUE(session.WaitFor(c.says)) << session.Text();
    if (!c.removed.empty()) session.Send("r");
    EXPECT_EQ(session.Wait(), c.status);
    for (const std::string& name : names) {
      bool removed = std::find(c.removed.begin(), c.removed.end(), name) !=
                     c.removed.end();
      EXPECT_EQ(tree.Exists(name), !removed) << name;
    }
  }
}

// What a script learns at the end: the status, and on standard error a
// line for each selected entry still there, or one for nothing removed.
TEST_F(QuelldropTerminalTest, StatusAndLastWordsForEachOutcome) {
  tree.File("config/Kelvora.Quelldrop");
  struct Case {
    const char* keys;
    std::vector<std::string> args;
    int status;
    const char* says;  // "" for nothing from quelldrop
  } cases[] = {
      {"r", {"F", "x"}, 0, ""},
      // Gone with its folder before its own turn: gone all the same.
      {"r", {"F", "F/S/c", "x"}, 0, ""},
      {"c", {"F", "x"}, 1, "quelldrop: not confirmed; nothing was removed"},
      {"\x1b", {"F", "x"}, 1, "quelldrop: not confirmed; nothing was removed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args) + " " +
                 testing::PrintToString(std::string(c.keys)));
    if (!tree.Exists("F")) MakeF();
    tree.File("x");
    PtySession session;
    StartRaw(session, c.args);
    ASSERT_TRUE(session.WaitFor("remove the files?")) << session.Text();
    session.Send(c.keys);
    EXPECT_EQ(session.Wait(), c.status);
    std::string text = session.Text();
    if (*c.says == '\0') {
      EXPECT_EQ(text.find("quelldrop:"), std::string::npos) << text;
    } else {
      EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
    EXPECT_EQ(tree.Exists("F"), c.status != 0);
    EXPECT_EQ(tree.Exists("x"), c.status != 0);
  }
}

// Confirmed, but the platform refused part of it: each selected entry
// that stayed is named with the reason, and the rest is gone.
TEST_F(QuelldropTerminalTest, PartlyRemovedNamesWhatStayedAndWhy) {
  tree.File("config/Kelvora.Quelldrop");
  if (geteuid() != 0) GTEST_SKIP() << "needs root (immutable files, a user switch)";
  ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
  // Immutable deep inside.
  MakeF();
  tree.Folder("F/S/T");
  tree.File("F/S/T/locked");
  tree.File("gone");
  // Not listable by the unprivileged user, inside a folder it owns.
  for (const char* p : {"O", "O/U"}) tree.Folder(p);
  for (const char* p : {"O/a", "O/U/g"}) tree.File(p);
  // Deeper than the open-file limit.
  tree.Deep("deep", 400);

  struct Case {
    const char* what;
    std::vector<std::string> prefix;
    std::vector<std::string> args;
    std::vector<std::string> stays, gone;
    // Parts of the line naming the selected entry and the entry inside it
    // that could not be removed or read.
    std::vector<std::string> says;
  } cases[] = {
      {"immutable", {}, {"F", "gone"}, {"F", "F/S/T/locked"},
       {"gone", "F/a", "F/S/c"},
       {"quelldrop: F: partly removed (3 removed, 4 still there): cannot remove "
        "F/S/T/locked: Operation not permitted"}},
      {"unlistable",
       {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"},
       {"O"}, {"O", "O/U/g"}, {"O/a"},
       {"quelldrop: O: partly removed (1 removed, at least 2 still there): cannot "
        "read O/U: Permission denied"}},
      {"deep", {"/usr/bin/prlimit", "--nofile=256:256"}, {"deep"}, {"deep"}, {},
       {"quelldrop: deep: not removed: cannot read deep/d/d/d/",
        "/d: Too many open files"}},
  };
  if (access("/usr/bin/setpriv", X_OK) != 0 || access("/usr/bin/prlimit", X_OK) != 0)
    GTEST_SKIP() << "needs setpriv and prlimit (util-linux)";
  int fd = open(tree.Path("F/S/T/locked").c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  bool locked = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                [&] { int set = flags | FS_IMMUTABLE_FL;
                      return ioctl(fd, FS_IOC_SETFLAGS, &set) == 0; }();
  // O's folder is the user's too, so that O itself may go.
  for (const std::string& p : {tree.Root(), tree.Path("O"), tree.Path("O/U"),
                               tree.Path("O/a"), tree.Path("O/U/g")})
    ASSERT_EQ(lchown(p.c_str(), 65534, 65534), 0) << p;
  ASSERT_EQ(chmod(tree.Path("O/U").c_str(), 0333), 0);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "immutable" && !locked) continue;
    PtySession session;
    StartRaw(session, c.args, c.prefix);
    ASSERT_TRUE(session.WaitFor("Are you sure")) << session.Text();
    session.Send("r");
    EXPECT_EQ(session.Wait(), 1);
    for (const std::string& part : c.says) {
      EXPECT_NE(session.Text().find(part), std::string::npos) << session.Text();
      // Written after the display cleared what it drew, so it stays in view.
      EXPECT_GT(session.Raw().rfind(part), session.Raw().rfind("\x1b[J"));
    }
    for (const std::string& p : c.stays) EXPECT_TRUE(tree.Exists(p)) << p;
    for (const std::string& p : c.gone) EXPECT_FALSE(tree.Exists(p)) << p;
  }
  chmod(tree.Path("O/U").c_str(), 0755);
  if (locked) ioctl(fd, FS_IOC_SETFLAGS, &flags);
  if (fd >= 0) close(fd);
}

TEST_F(QuelldropTerminalTest, TreeTenThousandFoldersDeepGoesWhole) {
  tree.File("config/Kelvora.Quelldrop");
  tree.Deep("deep", 10000);
  PtySession session;
  Start(session, {"deep"});
  ASSERT_TRUE(session.WaitFor("remove deep?")) << session.Text();
  session.Send("r");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_FALSE(tree.Exists("deep"));
}

// The benchmark splits a run into phases between these landmarks; one
// missing, out of order or written twice would misplace a phase.
TEST_F(QuelldropTerminalTest, TimelineHasEveryLandmarkOnceInOrder) {
  tree.File("config/Kelvora.Quelldrop");
  MakeF();
  PtySession session;
  Start(session, {"F"}, {"BE_TIMELINE=" + tree.Path("timeline")});
  ASSERT_TRUE(session.WaitFor("remove F?")) << session.Text();
  session.Send("r");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_FALSE(tree.Exists("F"));

  std::istringstream lines(tree.Read("timeline"));
  std::vector<std::string> names;
  double last = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t space = line.find(' ');
    ASSERT_NE(space, std::string::npos) << line;
    const double at = std::stod(line.substr(0, space));
    EXPECT_GE(at, last) << line;
    last = at;
    names.push_back(line.substr(space + 1));
  }
  const std::vector<std::string> expected{
      "layer loaded", "display opened", "alert asked", "alert answered",
      "window shown Quelldrop", "first post Quelldrop",
      "window hidden Quelldrop", "quit requested Quelldrop",
      "file replacement begun", "file written", "file replaced",
      "looper ended Quelldrop", "display closed"};
  EXPECT_EQ(names, expected);
}

// The X11 display's libraries are loaded only for an X11 display: on the
// terminal the loader never maps them (its own log of the files it loads
// says so).
TEST_F(QuelldropTerminalTest, TerminalRunLoadsNoX11Library) {
  tree.File("config/Kelvora.Quelldrop");
  tree.File("x");
  tree.Folder("loads");
  PtySession session;
  Start(session, {"x"},
        {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + tree.Path("loads/log")});
  ASSERT_TRUE(session.WaitFor("remove x?")) << session.Text();
  session.Send("r");
  EXPECT_EQ(session.Wait(), 0);
  EXPECT_FALSE(tree.Exists("x"));
  std::string loads;
  for (const auto& log : std::filesystem::directory_iterator(tree.Path("loads")))
    loads += qdtest::ReadFile(log.path());
  EXPECT_NE(loads.find("libbe.so"), std::string::npos) << "no log of the loads";
  for (const char* library : {"libbe-x11.so", "libX11.so", "libXft.so",
                              "libbe-x11-a11y.so", "libatk-1.0.so",
                              "libatk-bridge-2.0.so"})
    EXPECT_EQ(loads.find(library), std::string::npos) << library;
}

TEST_F(QuelldropTerminalTest, BadPathIsRefusedAndNothingElseRemoved) {
  tree.File("keep");
  PtySession session;
  Start(session, {"keep", "missing"});
  EXPECT_EQ(session.Wait(), 2);
  EXPECT_NE(session.Text().find("missing: no such file or folder"),
            std::string::npos) << session.Text();
  EXPECT_TRUE(tree.Exists("keep"));
}

}  // namespace
