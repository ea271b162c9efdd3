// Why an entry stayed: the first failure beneath it, as the walks of the
// add-on meet it, climbing to every folder above that stayed too.
#include <Entry.h>
#include <RunRecord.h>

#include "storage/RemovalRecord.h"
#include "storage/TestTree.h"
#include "support/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

using storage_test::EntryFor;
using storage_test::Immutable;
using storage_test::Lexists;
using storage_test::TempDir;
using storage_test::WriteFile;

namespace {

class RemovalRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { BPrivate::ForgetRemovalFailures(); }

  // Removes `path` as the add-on does; gives how many removals were tried.
  int64 Remove(const std::string& path) {
    int64 before = count_removals_tried();
    BEntry top = EntryFor(path);
    std::vector<std::string> visited;
    storage_test::RemoveTree(&top, &visited);
    return count_removals_tried() - before;
  }
  int Why(const std::string& path) { return removal_failure_errno(EntryFor(path)); }

  TempDir tmp;
};

TEST_F(RemovalRecordTest, ImmutableFileDeepInsideIsTheReasonAllTheWayUp) {
  for (const char* folder : {"F", "F/S", "F/S/T", "F/E"})
    ASSERT_EQ(::mkdir((tmp / folder).c_str(), 0755), 0);
  for (const char* file : {"F/a", "F/S/T/x", "F/S/T/y", "F/E/z", "plain"})
    WriteFile(tmp / file);
  Immutable locked(tmp / "F/S/T/x");
  if (!locked.Supported()) GTEST_SKIP() << "no immutable attribute here";

  EXPECT_EQ(Remove(tmp / "F"), 8);
  for (const char* stays : {"F", "F/S", "F/S/T", "F/S/T/x"}) {
    EXPECT_TRUE(Lexists(tmp / stays)) << stays;
    EXPECT_EQ(Why(tmp / stays), EPERM) << stays;
  }
  EXPECT_FALSE(Lexists(tmp / "F/E"));
  EXPECT_EQ(Why(tmp / "plain"), 0) << "never tried: nothing known";

  Immutable alsoLocked(tmp / "plain");
  EXPECT_EQ(Remove(tmp / "plain"), 1);
  EXPECT_EQ(Why(tmp / "plain"), EPERM) << "a file that stayed itself";
}

// Each level holds a descriptor; past the limit a folder cannot be
// opened, so it and every folder above it stay, for that reason.
TEST_F(RemovalRecordTest, ChainDeeperThanTheOpenFileLimit) {
  constexpr int kDepth = 300;
  {
    BPrivate::UniqueFd dir(::open(tmp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int i = 0; i < kDepth && dir.IsValid(); ++i) {
      ASSERT_EQ(::mkdirat(dir.Get(), "d", 0755), 0);
      dir.Reset(::openat(dir.Get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    ASSERT_TRUE(dir.IsValid());
  }
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = 128;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  Remove(tmp / "d");
  ::setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_TRUE(Lexists(tmp / "d"));
  EXPECT_EQ(Why(tmp / "d"), EMFILE) << std::strerror(Why(tmp / "d"));
  EXPECT_EQ(Why(tmp / "d/d/d"), EMFILE);
}

TEST_F(RemovalRecordTest, WhatIsRemovedLeavesNothingToTell) {
  ASSERT_EQ(::mkdir((tmp / "F").c_str(), 0755), 0);
  WriteFile(tmp / "F/a");
  EXPECT_EQ(Remove(tmp / "F"), 2);
  EXPECT_FALSE(Lexists(tmp / "F"));
  // A folder that gained an entry behind the walk's back stays for that.
  ASSERT_EQ(::mkdir((tmp / "G").c_str(), 0755), 0);
  BEntry g = EntryFor(tmp / "G");
  WriteFile(tmp / "G/late");
  EXPECT_EQ(g.Remove(), B_DIRECTORY_NOT_EMPTY);
  EXPECT_EQ(Why(tmp / "G"), ENOTEMPTY);
}

}  // namespace
