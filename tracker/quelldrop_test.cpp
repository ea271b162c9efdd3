// ./quelldrop end to end on the terminal display, in a real pseudo-
// terminal: the alerts are answered by typing, as a person would.
#include "PtySession.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class QuelldropTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override { tree.Folder("config"); }

  void Start(PtySession& session, const std::vector<std::string>& paths) {
    std::vector<std::string> argv{QD_REPO_DIR "/quelldrop"};
    for (const std::string& p : paths) argv.push_back(tree.Path(p));
    ASSERT_TRUE(session.Start(argv, {"BE_DISPLAY=terminal",
                                     "XDG_CONFIG_HOME=" + tree.Path("config"),
                                     "QD_BUILD_DIR=" QD_BINARY_DIR, "TERM=xterm"}));
  }
  // The user's arguments exactly as given, run in the tree's root.
  void StartRaw(PtySession& session, const std::vector<std::string>& args) {
    std::vector<std::string> argv{QD_REPO_DIR "/quelldrop"};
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
    EXPECT_EQ(first.Wait(), 0);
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
    EXPECT_EQ(session.Wait(), 0);
    EXPECT_EQ(tree.Exists("x"), !c.removed);
    EXPECT_EQ(tree.Exists("y"), !c.removed);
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
