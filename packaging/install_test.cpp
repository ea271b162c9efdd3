// An installation made from this build as a user makes one: what it puts
// where, that it names neither the build folder nor the sources, and that
// it keeps working when the prefix is moved or the add-on is copied out.
#include "ChildProcess.h"
#include "InstalledBuild.h"
#include "PtySession.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using qdtest::ChildResult;
using qdtest::InstallBuild;
using qdtest::PtySession;
using qdtest::RunChild;
using qdtest::TempTree;

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InstallBuild(tree.Path("prefix"), &install_log)) << install_log;
    tree.Folder("config");
    tree.Folder("data");
    tree.Folder("home");
  }
  // The user's environment: nothing of the real account is touched.
  std::vector<std::string> Env() {
    return {"HOME=" + tree.Path("home"),
            "XDG_CONFIG_HOME=" + tree.Path("config"),
            "XDG_DATA_HOME=" + tree.Path("data"), "TERM=xterm"};
  }
  TempTree tree;
  std::string install_log;
};

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode : 0;
}

TEST_F(InstallTest, PutsEachPartInItsPlace) {
  struct Case {
    std::string path;
    bool runnable;
  } cases[] = {
      {QD_BINDIR "/quelldrop", true},
      {QD_BINDIR "/be-tracker", true},
      {QD_ADDON_DIR "/Quelldrop", true},
      {QD_PRIVATE_LIBDIR "/libbe.so", false},
      {QD_PRIVATE_LIBDIR "/libbe-x11.so", false},
      {QD_DATADIR "/applications/quelldrop.desktop", false},
      {QD_DATADIR "/nemo/actions/quelldrop.nemo_action", false},
      {QD_DATADIR "/file-manager/actions/quelldrop.desktop", false},
      {QD_MANDIR "/man1/quelldrop.1", false},
      {QD_DOCDIR "/README.md", false},
      {QD_DOCDIR "/LICENSE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    mode_t mode = ModeOf(tree.Path("prefix/" + c.path));
    EXPECT_TRUE(S_ISREG(mode));
    EXPECT_EQ((mode & 0111) == 0111, c.runnable);
    EXPECT_EQ(mode & 022, 0u) << "writable by others";
  }
  // The platform library is the package's own, not in the loader's path.
  EXPECT_EQ(ModeOf(tree.Path("prefix/lib/libbe.so")), 0u);
}

TEST_F(InstallTest, NoInstalledFileNamesTheBuildOrTheSources) {
  // The sanitizers keep each source file's full name for their reports,
  // whatever the prefix maps say; such a build is for tests, not to ship.
  if (std::string(QD_SANITIZE) != "")
    GTEST_SKIP() << "a " QD_SANITIZE "-sanitizer build names its sources";
  std::string prefix = tree.Path("prefix");
  size_t files = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(prefix)) {
    if (!entry.is_regular_file()) continue;
    files++;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)),
                      std::istreambuf_iterator<char>());
    for (const std::string& tree_path :
         {std::string(QD_BINARY_DIR), std::string(QD_REPO_DIR)})
      EXPECT_EQ(bytes.find(tree_path), std::string::npos)
          << entry.path() << " names " << tree_path;
  }
  EXPECT_GE(files, 11u);
}

// The loader reads an empty RUNPATH entry, or a relative one, from the
// current folder, where a file manager starts the command in the folder
// being viewed. Each program, built and installed, is started in a folder
// that holds a library it cannot run with under each common name.
TEST_F(InstallTest, NoProgramLoadsALibraryFromTheFolderItStartsIn) {
  tree.Folder("planted");
  for (const char* name :
       {"libc.so.6", "libm.so.6", "libgcc_s.so.1", "libstdc++.so.6", "libbe.so"})
    ASSERT_EQ(RunChild({"/bin/cp", QD_PLANTED_LIBRARY, tree.Path("planted/") + name})
                  .status, 0);
  tree.Link("home/quelldrop", QD_REPO_DIR "/quelldrop");
  std::string prefix = tree.Path("prefix/");
  struct Case {
    std::vector<std::string> argv;
    std::string out;  // on standard output, or standard error if empty
  } cases[] = {
      {{tree.Path("home/quelldrop"), "--version"}, "quelldrop "},
      {{QD_BINARY_DIR "/bin/be-tracker", "--version"}, "be-tracker "},
      {{QD_BINARY_DIR "/lib/Quelldrop"}, ""},
      {{prefix + QD_BINDIR "/quelldrop", "--version"}, "quelldrop "},
      {{prefix + QD_BINDIR "/be-tracker", "--version"}, "be-tracker "},
      {{prefix + QD_ADDON_DIR "/Quelldrop"}, ""},
  };
  std::vector<std::string> env = Env();
  env.push_back("BE_DISPLAY=none");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    ChildResult r = RunChild(c.argv, env, tree.Path("planted"));
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.out.empty())
      EXPECT_NE(r.err.find("Install in /boot/home"), std::string::npos) << r.err;
    else
      EXPECT_EQ(r.out.rfind(c.out, 0), 0u) << r.out << r.err;
  }
  // The room the install step needs for its paths is not made of empty
  // entries, which the install log would print as a line of colons.
  EXPECT_EQ(install_log.find("::"), std::string::npos) << install_log;
}

TEST_F(InstallTest, MovedPrefixRemovesThroughItsOwnAddOn) {
  ASSERT_EQ(std::rename(tree.Path("prefix").c_str(),
                        tree.Path("moved").c_str()), 0);
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  tree.File("gone");
  tree.File("kept");
  // Reached through a link on PATH, as a user's ~/bin would hold it.
  tree.Folder("home/bin");
  tree.Link("home/bin/quelldrop", tree.Path("moved/" QD_BINDIR "/quelldrop"));

  PtySession session;
  std::vector<std::string> env = Env();
  env.push_back("BE_DISPLAY=terminal");
  ASSERT_TRUE(session.Start({tree.Path("home/bin/quelldrop"), "--", "gone"},
                            env, tree.Root()));
  ASSERT_TRUE(session.WaitFor("Are you sure you want to remove gone?"))
      << session.Text();
  session.Send("r");
  EXPECT_EQ(session.Wait(), 0) << session.Text();
  EXPECT_FALSE(tree.Exists("gone"));
  EXPECT_TRUE(tree.Exists("kept"));
}

TEST_F(InstallTest, HostSearchesTheUsersFolderThenItsOwnNeverTheBuild) {
  ChildResult help =
      RunChild({tree.Path("prefix/" QD_BINDIR "/be-tracker"), "--help"}, Env());
  ASSERT_EQ(help.status, 0) << help.err;
  std::string user = tree.Path("data/be/add-ons/Tracker");
  std::string own = tree.Path("prefix/" QD_ADDON_DIR);
  size_t at_user = help.out.find("  " + user + "\n");
  size_t at_own = help.out.find("  " + own + "\n");
  EXPECT_NE(at_user, std::string::npos) << help.out;
  EXPECT_NE(at_own, std::string::npos) << help.out;
  EXPECT_LT(at_user, at_own);
  EXPECT_EQ(help.out.find(QD_BINARY_DIR), std::string::npos) << help.out;

  // Without XDG_DATA_HOME the user's folder is under the home folder.
  ChildResult bare = RunChild(
      {tree.Path("prefix/" QD_BINDIR "/be-tracker"), "--help"},
      {"HOME=" + tree.Path("home"), "XDG_DATA_HOME"});
  EXPECT_NE(bare.out.find("  " + tree.Path("home") +
                          "/.local/share/be/add-ons/Tracker\n"),
            std::string::npos) << bare.out;
}

TEST_F(InstallTest, AddOnCopiedAloneStillRunsAndLoads) {
  ASSERT_EQ(RunChild({"/bin/mkdir", "-p", tree.Path("data/be/add-ons/Tracker")})
                .status, 0);
  std::string copy = tree.Path("data/be/add-ons/Tracker/Quelldrop");
  ASSERT_EQ(RunChild({"/bin/cp", tree.Path("prefix/" QD_ADDON_DIR "/Quelldrop"),
                      copy}).status, 0);
  std::vector<std::string> env = Env();
  env.push_back("BE_DISPLAY=none");

  // Run as a program it finds the package's libbe and shows its about box
  // (on standard error: nobody is there to answer).
  ChildResult about = RunChild({copy}, env);
  EXPECT_EQ(about.status, 0) << about.err;
  EXPECT_NE(about.err.find("Install in /boot/home/config/add-ons/Tracker"),
            std::string::npos) << about.err;

  // By name, the host takes the user's copy (the installed one is gone);
  // with nobody to answer, nothing is removed.
  ASSERT_EQ(std::remove(tree.Path("prefix/" QD_ADDON_DIR "/Quelldrop").c_str()), 0);
  tree.File("keep");
  ChildResult run = RunChild(
      {tree.Path("prefix/" QD_BINDIR "/be-tracker"), "Quelldrop", "keep"},
      env, tree.Root());
  EXPECT_EQ(run.err.find("cannot load"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("remove keep?"), std::string::npos) << run.err;
  EXPECT_TRUE(tree.Exists("keep"));
}

}  // namespace
