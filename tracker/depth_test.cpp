// How deep a removal may go: the add-on call's stack against the
// open-file limit, and a walk through the host that is stopped by that
// limit and ends cleanly.
#include "AddOnStack.h"
#include "PtySession.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using qdtest::PtySession;
using qdtest::TempTree;

// Measured: one level of the count and the removal together takes about
// 600 bytes of stack in the optimised build. The plan must hold at least
// that per descriptor it allows, plus room for the rest of the call.
constexpr size_t kMeasuredLevel = 608;

TEST(AddOnStackTest, EveryDescriptorAllowedHasItsStack) {
  struct Case {
    const char* what;
    rlim_t hard;
    size_t maxStack;
  } cases[] = {
      {"a lowered limit", 128, size_t{16} << 30},
      {"the usual limit", 20000, size_t{16} << 30},
      {"the kernel's largest", 1 << 20, size_t{16} << 30},
      {"no limit at all", RLIM_INFINITY, size_t{16} << 30},
      {"a stack the system would only give small", 1 << 20, size_t{64} << 20},
      {"less stack than anything needs", 1 << 20, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AddOnStackPlan plan = PlanAddOnStack(c.hard, c.maxStack);
    EXPECT_GE(plan.openFiles, 1u);
    EXPECT_LE(plan.openFiles, c.hard);
    EXPECT_GE(plan.stackBytes, plan.openFiles * kMeasuredLevel + (size_t{1} << 20));
    if (c.maxStack >= (size_t{64} << 20)) {
      EXPECT_LE(plan.stackBytes, c.maxStack) << "asks for more than it may";
    }
    if (c.hard <= 20000) {
      EXPECT_EQ(plan.openFiles, c.hard) << "a limit the stack covers stays whole";
    }
  }
}

// A chain of folders deeper than the open-file limit, each holding a
// file: the walk goes as deep as descriptors allow, removes the files up
// there, and returns; nothing crashes and the host ends normally.
TEST(AddOnStackTest, ChainDeeperThanTheOpenFileLimitEndsCleanly) {
  constexpr int kLimit = 128;
  constexpr int kDepth = 300;
  TempTree tree;
  tree.Folder("config");
  tree.File("config/Kelvora.Quelldrop");  // not the first run
  int dir = ::open(tree.Root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  for (int level = 0; level < kDepth; ++level) {
    ASSERT_EQ(::mkdirat(dir, "d", 0755), 0);
    int next = ::openat(dir, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    ASSERT_GE(next, 0);
    dir = next;
    int file = ::openat(dir, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
  }
  ::close(dir);

  PtySession session;
  const std::string limit = "--nofile=" + std::to_string(kLimit) + ":" +
                            std::to_string(kLimit);
  ASSERT_TRUE(session.Start({"/usr/bin/prlimit", limit, "--", QD_TRACKER_FILE,
                             QD_ADDON_FILE, tree.Path("d")},
                            {"BE_DISPLAY=terminal", "TERM=xterm",
                             "XDG_CONFIG_HOME=" + tree.Path("config")}));
  ASSERT_TRUE(session.WaitFor("Are you sure you want to remove d?"))
      << session.Raw() << " status " << session.Wait();
  session.Send("r");
  int status = session.Wait();
  EXPECT_LT(status, 128) << "ended by a signal\n" << session.Text();

  // What the limit let the walk reach is gone; the rest is untouched.
  std::string path = tree.Path("d");
  int reachedFiles = 0;
  int keptFiles = 0;
  for (int level = 0; level < kDepth; ++level) {
    struct stat st;
    if (::fstatat(AT_FDCWD, (path + "/f").c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
      ++keptFiles;
    else
      ++reachedFiles;
    path += "/d";
    if (path.size() > 3500) break;  // deep enough to see the boundary
  }
  EXPECT_TRUE(tree.Exists("d")) << "its folders cannot all be emptied";
  EXPECT_GT(reachedFiles, kLimit / 2);
  EXPECT_LE(reachedFiles, kLimit);
  EXPECT_GT(keptFiles, 0);
}

}  // namespace
