// What the platform refuses: an entry that cannot be removed, a folder
// that cannot be listed, a settings file or folder that cannot be
// written. Root passes permission bits, so these use the immutable
// attribute, or a child process that runs as an unprivileged user.
#include "AddOnTest.h"

#include "ChildProcess.h"
#include "Immutable.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qdtest {
namespace {

constexpr uid_t kNobody = 65534;

#define REQUIRE_IMMUTABLE(guard)                                  \
  do {                                                            \
    if (!(guard).Supported()) GTEST_SKIP() << kImmutableUnsupported; \
  } while (false)

class PermissionsTest : public AddOnTest {};

TEST_F(PermissionsTest, FileThatCannotBeRemovedKeepsItsFoldersOnly) {
  NotFirstRun();
  tree.Folder("F");
  tree.File("F/a");
  tree.File("F/b");
  tree.Folder("F/S");
  tree.File("F/S/x");
  tree.File("F/S/y");
  tree.File("F/S/z");
  Immutable locked(tree.Path("F/S/x"));
  REQUIRE_IMMUTABLE(locked);
  display->QueueAnswer(kRemove);
  Run({tree.Path("F")});

  for (const char* stays : {"F", "F/S", "F/S/x"}) EXPECT_TRUE(tree.Exists(stays)) << stays;
  for (const char* gone : {"F/a", "F/b", "F/S/y", "F/S/z"})
    EXPECT_FALSE(tree.Exists(gone)) << gone;
  EXPECT_EQ(Labels().size(), 7u) << "each entry had its message";
  EXPECT_EQ(FinalBar().value, 7);
  EXPECT_EQ(FinalBar().maxValue, 7);
}

TEST_F(PermissionsTest, SettingsFileThatCannotBeWrittenKeepsItsPoint) {
  BMessage stored;
  stored.AddPoint("ProgressWinPoint", BPoint(250, 150));
  WriteSettings(stored);
  std::string before = tree.Read("config/Kelvora.Quelldrop");
  Immutable locked(SettingsPath());
  REQUIRE_IMMUTABLE(locked);
  for (int32 run = 0; run < 2; run++) {
    tree.File("x");
    display->QueueAnswer(kRemove);
    Run({tree.Path("x")});
    EXPECT_EQ(display->History(run).back().frame.LeftTop(), BPoint(250, 150));
  }
  EXPECT_EQ(display->CountAlerts(), 2) << "no notice";
  EXPECT_EQ(tree.Read("config/Kelvora.Quelldrop"), before);
}

TEST_F(PermissionsTest, SettingsFileThatCannotBeCreatedBringsTheNoticeEachRun) {
  Immutable locked(tree.Path("config"));
  REQUIRE_IMMUTABLE(locked);
  for (int32 run = 0; run < 2; run++) {
    display->QueueAnswer(0);
    Run(std::vector<std::string>{});
  }
  std::vector<BPrivate::RecordedAlert> alerts = display->Alerts();
  ASSERT_EQ(alerts.size(), 2u);
  for (const auto& a : alerts) EXPECT_EQ(a.alert.text, kNotice);
  EXPECT_EQ(display->CountBeeps(), 2);
  EXPECT_FALSE(tree.Exists("config/Kelvora.Quelldrop"));
}

// Prepares the tree, then runs the half below as the unprivileged user
// in a child process of this test binary.
TEST_F(PermissionsTest, FolderThatCannotBeListed) {
  if (geteuid() == 0) {
    ASSERT_EQ(chmod(tree.Root().c_str(), 0755), 0);
  }
  const char* folders[] = {"w", "w/tmp", "w/config", "w/stale", "w/E", "w/N",
                           "w/F", "w/F/U"};
  for (const char* p : folders) tree.Folder(p);
  // E is empty, N holds f, F holds a and U, U holds g; E, N and U cannot
  // be listed. The settings file cannot be read.
  const char* files[] = {"w/N/f", "w/F/a", "w/F/U/g", "w/config/Kelvora.Quelldrop",
                         "w/stale/Kelvora.Quelldrop"};
  for (const char* p : files) tree.File(p, "x");
  // Far longer than an empty message: a write of one would show.
  tree.File("w/stale/Kelvora.Quelldrop", std::string(4096, 's'));
  if (geteuid() == 0) {
    for (const char* p : folders) {
      ASSERT_EQ(lchown(tree.Path(p).c_str(), kNobody, kNobody), 0) << p;
    }
    for (const char* p : files) {
      ASSERT_EQ(lchown(tree.Path(p).c_str(), kNobody, kNobody), 0) << p;
    }
  }
  for (const char* p : {"w/E", "w/N", "w/F/U"}) chmod(tree.Path(p).c_str(), 0333);
  for (const char* p : {"w/config/Kelvora.Quelldrop", "w/stale/Kelvora.Quelldrop"})
    chmod(tree.Path(p).c_str(), 0200);

  ChildResult child = RunChild(
      {"/proc/self/exe", "--gtest_also_run_disabled_tests",
       "--gtest_filter=PermissionsChild.DISABLED_AsUnprivilegedUser"},
      {"QD_CHILD_ROOT=" + tree.Path("w"), "TMPDIR=" + tree.Path("w/tmp")});
  for (const char* p : {"w/N", "w/F/U"}) chmod(tree.Path(p).c_str(), 0755);
  // A settings file that could not be read stays exactly as it was.
  for (const char* p : {"w/config/Kelvora.Quelldrop", "w/stale/Kelvora.Quelldrop"}) {
    struct stat st;
    ASSERT_EQ(::stat(tree.Path(p).c_str(), &st), 0) << p;
    EXPECT_EQ(st.st_mode & 07777, 0200u) << p;
    chmod(tree.Path(p).c_str(), 0644);
  }
  EXPECT_EQ(tree.Read("w/config/Kelvora.Quelldrop"), "x");
  EXPECT_EQ(tree.Read("w/stale/Kelvora.Quelldrop"), std::string(4096, 's'));
  if (child.status == 77) {
    GTEST_SKIP() << "cannot switch to an unprivileged user";
  }
  EXPECT_EQ(child.status, 0) << child.out << child.err;

  EXPECT_FALSE(tree.Exists("w/E")) << "an empty folder goes though unlisted";
  EXPECT_TRUE(tree.Exists("w/N/f"));
  EXPECT_TRUE(tree.Exists("w/F/U/g"));
  EXPECT_FALSE(tree.Exists("w/F/a"));
}

class PermissionsChild : public AddOnTest {};

TEST_F(PermissionsChild, DISABLED_AsUnprivilegedUser) {
  const char* root = std::getenv("QD_CHILD_ROOT");
  ASSERT_NE(root, nullptr);
  if (geteuid() == 0 &&
      (setgroups(0, nullptr) != 0 || setresgid(kNobody, kNobody, kNobody) != 0 ||
       setresuid(kNobody, kNobody, kNobody) != 0))
    std::exit(77);
  std::string r = root;
  UseConfig(r + "/config");

  struct Case {
    const char* path;
    float entries;
  } cases[] = {{"E", 1}, {"N", 1}, {"F", 3}};
  int32 window = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The settings file cannot be read, yet it is there: no first run,
    // and the window opens at its usual place.
    display->QueueAnswer(kRemove);
    Run({r + "/" + c.path});
    ASSERT_EQ(display->CountAlerts(), window + 1) << "the question alone";
    EXPECT_NE(display->Alerts().back().alert.text, kNotice);
    EXPECT_EQ(FinalBar(window).maxValue, c.entries);
    EXPECT_EQ(FinalBar(window).value, c.entries);
    EXPECT_EQ(display->History(window).back().frame.LeftTop(),
              BPoint(100, 100));
    window++;
  }

  // Unreadable, and no first run either; nothing is selected.
  UseConfig(r + "/stale");
  const int32 alerts = display->CountAlerts();
  Run(std::vector<std::string>{});
  EXPECT_EQ(display->CountAlerts(), alerts) << "no notice";
}

}  // namespace
}  // namespace qdtest
