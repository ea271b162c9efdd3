// BFile opened with B_ERASE_FILE writes through the layer's file replacement
// (support/FileReplacement.h): the old version stays whole until the
// new one is complete, links and permissions are honoured.
#include <File.h>

#include "Immutable.h"
#include "KitEntries.h"
#include "TempTree.h"

#include "Wait.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using qdtest::Immutable;
using qdtest::ReadFile;
using qdtest::TempTree;
using qdtest::WriteFile;

namespace {

constexpr uint32 kReplace = B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE;
constexpr uid_t kNobody = 65534;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.insert(e->d_name);
    ::closedir(dir);
  }
  return names;
}

// Runs `body` in a child and returns its wait status.
int InChild(const std::function<void()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = -1;
  qdtest::WaitChild(pid, &status, "the child");
  return status;
}

}  // namespace

TEST(FileEraseTest, NewVersionAppearsWholeOnlyWhenClosed) {
  TempTree tmp;
  const std::string path = tmp / "settings";
  WriteFile(path, "old contents");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  {
    BFile file(path.c_str(), kReplace);
    ASSERT_EQ(file.InitCheck(), B_OK);
    EXPECT_EQ(file.Size(), 0);
    EXPECT_EQ(file.Write("new", 3), 3);
    EXPECT_EQ(ReadFile(path), "old contents") << "replaced before the close";
  }
  EXPECT_EQ(ReadFile(path), "new");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "the old file's permissions stay";
  EXPECT_EQ(Names(tmp.Path()), std::set<std::string>{"settings"})
      << "no temporary is left behind";

  // Two writers at once: each version is whole, the last closed wins.
  {
    BFile first(path.c_str(), kReplace);
    BFile second(path.c_str(), kReplace);
    ASSERT_EQ(first.InitCheck(), B_OK);
    ASSERT_EQ(second.InitCheck(), B_OK);
    first.Write("AAAA", 4);
    second.Write("bb", 2);
    first.Write("AAAA", 4);
    second.Write("bb", 2);
    first.Unset();
    EXPECT_EQ(ReadFile(path), "AAAAAAAA");
  }
  EXPECT_EQ(ReadFile(path), "bbbb");

  // Without B_CREATE_FILE a missing file is not made.
  BFile missing((tmp / "none").c_str(), B_WRITE_ONLY | B_ERASE_FILE);
  EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
}

// A writer that dies or whose writes fail leaves the old version whole.
TEST(FileEraseTest, InterruptedWriteKeepsTheOldFile) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> child;
    bool leavesTemporary;
  };
  const std::vector<Case> cases = {
      {"killed before the close",
       [](const std::string& path) {
         BFile file(path.c_str(), kReplace);
         file.Write("partial", 7);
         ::raise(SIGKILL);
       },
       true},
      {"the disk refuses the write (file size limit)",
       [](const std::string& path) {
         ::signal(SIGXFSZ, SIG_IGN);
         BFile file(path.c_str(), kReplace);
         struct rlimit small = {4, 4};
         ::setrlimit(RLIMIT_FSIZE, &small);
         if (file.Write("0123456789", 10) >= 0) ::_exit(3);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tmp;
    const std::string path = tmp / "settings";
    WriteFile(path, "old contents");
    int status = InChild([&] { c.child(path); });
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 3)
        << "the write should have failed";
    EXPECT_EQ(ReadFile(path), "old contents");
    if (!c.leavesTemporary) {
      EXPECT_EQ(Names(tmp.Path()), std::set<std::string>{"settings"});
    }
  }
}

// A writer killed before the close leaves its temporary; the next write
// of the same file removes such leftovers at once, and nothing else: not
// a live writer's temporary however long it has gone unwritten, not a
// name of another pattern or another file's, not what is no plain file
// of the user's alone.
TEST(FileEraseTest, TheNextWriteRemovesOnlyWhatAKilledWriterLeft) {
  TempTree tmp;
  const std::string path = tmp / "settings";
  WriteFile(path, "old contents");
  InChild([&] {
    BFile file(path.c_str(), kReplace);
    file.Write("partial", 7);
    ::raise(SIGKILL);
  });
  std::set<std::string> left = Names(tmp.Path());
  left.erase("settings");
  ASSERT_EQ(left.size(), 1u) << "the killed writer's temporary";
  const std::string killed = *left.begin();
  // A writer still at work, here in this process: its temporary is held
  // by another open file than the one the next write looks through.
  BFile live(path.c_str(), kReplace);
  ASSERT_EQ(live.InitCheck(), B_OK);
  left = Names(tmp.Path());
  left.erase("settings");
  left.erase(killed);
  ASSERT_EQ(left.size(), 1u) << "the live writer's temporary";
  const std::string living = *left.begin();

  enum Kind { kFile, kFolder, kLink, kHardLinked, kOthers };
  struct Case {
    std::string name;
    Kind kind;
    bool old;  // unwritten for an hour
    bool removed;
  };
  std::vector<Case> cases = {
      {killed, kFile, false, true},
      {living, kFile, true, false},
      {".settings.0123456789abcdef", kFile, true, true},
      {".settings.fedcba9876543210", kFile, false, true},  // nobody's
      {".settings.0123456789ABCDEF", kFile, true, false},
      {".settings.0123456789abcde", kFile, true, false},
      {".settings.0123456789abcdef0", kFile, true, false},
      {".settingz.0123456789abcdef", kFile, true, false},
      {"settings.0123456789abcdef", kFile, true, false},
      {".settings.1111111111111111", kFolder, true, false},
      {".settings.2222222222222222", kLink, true, false},
      {".settings.3333333333333333", kHardLinked, true, false},
  };
  if (::geteuid() == 0)
    cases.push_back({".settings.4444444444444444", kOthers, true, false});
  for (const Case& c : cases) {
    const std::string at = tmp / c.name;
    switch (c.kind) {
      case kFile:
        if (c.name != killed && c.name != living) WriteFile(at, "x");
        break;
      case kOthers:
        WriteFile(at, "x");
        ASSERT_EQ(::chown(at.c_str(), kNobody, kNobody), 0);
        break;
      case kFolder: ASSERT_EQ(::mkdir(at.c_str(), 0700), 0); break;
      case kLink: ASSERT_EQ(::symlink("settings", at.c_str()), 0); break;
      case kHardLinked:
        WriteFile(at, "x");
        ASSERT_EQ(::link(at.c_str(), (tmp / "second-name").c_str()), 0);
        break;
    }
    if (c.old) {
      struct timespec hourAgo[2];
      ::clock_gettime(CLOCK_REALTIME, &hourAgo[0]);
      hourAgo[0].tv_sec -= 3600;
      hourAgo[1] = hourAgo[0];
      ASSERT_EQ(::utimensat(AT_FDCWD, at.c_str(), hourAgo, AT_SYMLINK_NOFOLLOW), 0);
    }
  }
  {
    BFile file(path.c_str(), kReplace);
    ASSERT_EQ(file.InitCheck(), B_OK);
    EXPECT_EQ(file.Write("new", 3), 3);
  }
  EXPECT_EQ(ReadFile(path), "new");
  const std::set<std::string> names = Names(tmp.Path());
  for (const Case& c : cases)
    EXPECT_EQ(names.count(c.name) == 0, c.removed) << c.name;
  EXPECT_EQ(names.count("second-name"), 1u);
}

// A final link is kept and its target replaced, but only where nobody
// else can redirect it; a hard link is never written through.
TEST(FileEraseTest, LinksAreHonouredOrRefused) {
  const bool root = ::geteuid() == 0;
  struct Case {
    const char* what;
    std::function<bool(const TempTree&)> setUp;  // false: cannot here
    status_t opened;
  };
  const std::vector<Case> cases = {
      {"link into a private folder, relative",
       [](const TempTree& t) {
         return ::symlink("dots/real", (t / "settings").c_str()) == 0;
       },
       B_OK},
      {"link into a private folder, absolute",
       [](const TempTree& t) {
         return ::symlink((t / "dots/real").c_str(), (t / "settings").c_str()) == 0;
       },
       B_OK},
      {"link into a folder others may write",
       [](const TempTree& t) {
         return ::chmod((t / "dots").c_str(), 0777) == 0 &&
                ::symlink("dots/real", (t / "settings").c_str()) == 0;
       },
       B_NOT_ALLOWED},
      {"link owned by someone else",
       [root](const TempTree& t) {
         return root && ::symlink("dots/real", (t / "settings").c_str()) == 0 &&
                ::lchown((t / "settings").c_str(), kNobody, kNobody) == 0;
       },
       B_NOT_ALLOWED},
      {"link to a link",
       [](const TempTree& t) {
         return ::symlink("real", (t / "dots/hop").c_str()) == 0 &&
                ::symlink("dots/hop", (t / "settings").c_str()) == 0;
       },
       B_NOT_ALLOWED},
      {"hard link",
       [](const TempTree& t) {
         return ::link((t / "dots/real").c_str(), (t / "settings").c_str()) == 0;
       },
       B_NOT_ALLOWED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tmp;
    ASSERT_EQ(::mkdir((tmp / "dots").c_str(), 0700), 0);
    WriteFile(tmp / "dots/real", "old");
    if (!c.setUp(tmp)) {
      std::printf("skipped here: %s\n", c.what);
      continue;
    }
    struct stat before;
    ASSERT_EQ(::lstat((tmp / "settings").c_str(), &before), 0);
    {
      BFile file((tmp / "settings").c_str(), kReplace);
      ASSERT_EQ(file.InitCheck(), c.opened);
      file.Write("new", 3);
    }
    EXPECT_EQ(ReadFile(tmp / "dots/real"), c.opened == B_OK ? "new" : "old");
    struct stat after;
    ASSERT_EQ(::lstat((tmp / "settings").c_str(), &after), 0);
    EXPECT_EQ(S_ISLNK(after.st_mode), S_ISLNK(before.st_mode));
    if (!S_ISLNK(before.st_mode)) {
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
  }

  // A dangling link into a private folder makes its target.
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "dots").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("dots/later", (tmp / "settings").c_str()), 0);
  { BFile((tmp / "settings").c_str(), kReplace).Write("made", 4); }
  EXPECT_EQ(ReadFile(tmp / "dots/later"), "made");
}

// A file the user may not write stays exactly as it is, although the
// folder would let a rename replace it.
TEST(FileEraseTest, FileTheUserMayNotWriteStays) {
  TempTree tmp;
  const std::string path = tmp / "settings";
  WriteFile(path, "pinned");
  {
    Immutable locked(path);
    if (locked.Supported()) {
      EXPECT_EQ(BFile(path.c_str(), kReplace).InitCheck(), B_NOT_ALLOWED);
      EXPECT_EQ(ReadFile(path), "pinned");
    }
  }
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  ASSERT_EQ(::chown(tmp.Path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  int status = InChild([&] {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(4);
    BFile file(path.c_str(), kReplace);
    ::_exit(file.InitCheck() == B_PERMISSION_DENIED ? 0 : 5);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(path), "pinned");
}
