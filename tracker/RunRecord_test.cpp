// Why an entry stayed: the first failure beneath it, as a walk like the
// add-on's meets it through the kits, climbing to every folder above that
// stayed too, with the place of the entry that failed.
#include "RunRecord.h"

#include "Immutable.h"
#include "KitEntries.h"
#include "TempTree.h"

#include <Directory.h>
#include <Entry.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qdtest::Immutable;
using qdtest::TempTree;

using qdtest::EntryFor;
using qdtest::RemoveTree;

class RunRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fStorage = BPrivate::SetStorageObserver(&record);
    fDisplay = BPrivate::SetDisplayObserver(&record);
  }
  void TearDown() override {
    BPrivate::SetStorageObserver(fStorage);
    BPrivate::SetDisplayObserver(fDisplay);
  }

  // Removes `relative` as the add-on does; gives how many removals were
  // tried.
  int64 Remove(const std::string& relative) {
    const int64 before = record.RemovalsTried();
    BEntry top = EntryFor(tmp / relative);
    RemoveTree(&top);
    return record.RemovalsTried() - before;
  }
  RunRecord::Reason Why(const std::string& relative) {
    struct stat st;
    if (::lstat((tmp / relative).c_str(), &st) != 0) return {};
    return record.WhyStayed(st.st_dev, st.st_ino);
  }

  RunRecord record;
  TempTree tmp;

 private:
  BPrivate::StorageObserver* fStorage = nullptr;
  BPrivate::DisplayObserver* fDisplay = nullptr;
};

TEST_F(RunRecordTest, ImmutableFileDeepInsideIsTheReasonAllTheWayUp) {
  for (const char* folder : {"F", "F/S", "F/S/T", "F/E"}) tmp.Folder(folder);
  for (const char* file : {"F/a", "F/S/T/x", "F/S/T/y", "F/E/z", "plain"})
    tmp.File(file);
  Immutable locked(tmp / "F/S/T/x");
  if (!locked.Supported()) GTEST_SKIP() << qdtest::kImmutableUnsupported;

  EXPECT_EQ(Remove("F"), 8);
  for (const char* stays : {"F", "F/S", "F/S/T", "F/S/T/x"}) {
    SCOPED_TRACE(stays);
    EXPECT_TRUE(tmp.Exists(stays));
    RunRecord::Reason why = Why(stays);
    EXPECT_EQ(why.error, EPERM);
    EXPECT_EQ(why.cause, RunRecord::Cause::kSystem);
    EXPECT_EQ(why.blocker, tmp / "F/S/T/x");
    EXPECT_EQ(why.own, std::string(stays) == "F/S/T/x");
  }
  EXPECT_FALSE(tmp.Exists("F/E"));
  EXPECT_FALSE(Why("plain").known) << "never tried: nothing known";

  Immutable alsoLocked(tmp / "plain");
  EXPECT_EQ(Remove("plain"), 1);
  EXPECT_EQ(Why("plain").error, EPERM) << "a file that stayed itself";
  EXPECT_TRUE(Why("plain").own);
}

// Each level holds a descriptor; past the limit a folder cannot be
// opened, so it and every folder above it stay, for that reason.
TEST_F(RunRecordTest, ChainDeeperThanTheOpenFileLimit) {
  tmp.Deep("d", 300);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  struct rlimit low = saved;
  low.rlim_cur = 128;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  Remove("d");
  ::setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_TRUE(tmp.Exists("d"));
  for (const char* stays : {"d", "d/d/d"}) {
    RunRecord::Reason why = Why(stays);
    EXPECT_EQ(why.error, EMFILE) << stays << ": " << std::strerror(why.error);
    EXPECT_FALSE(why.own) << stays;
    EXPECT_EQ(why.blocker.rfind(tmp / "d/d/d/d/", 0), 0u)
        << stays << ": " << why.blocker;
  }
}

// What went is counted for each selected entry in the order they are
// walked, its own removal not counted inside it; one the walk never
// reached (gone before) holds nothing.
TEST_F(RunRecordTest, WhatWentIsCountedForEachSelectedEntry) {
  for (const char* folder : {"F", "F/S", "G"}) tmp.Folder(folder);
  for (const char* file : {"F/a", "F/S/b", "G/c", "G/locked", "x"})
    tmp.File(file);
  Immutable locked(tmp / "G/locked");
  if (!locked.Supported()) GTEST_SKIP() << qdtest::kImmutableUnsupported;
  std::vector<entry_ref> refs;
  for (const char* selected : {"F", "missing", "G", "x"}) {
    entry_ref ref;
    if (get_ref_for_path((tmp / selected).c_str(), &ref) != B_OK)
      ref = entry_ref(refs.front().device, refs.front().directory, selected);
    refs.push_back(ref);
  }
  record.Follow(refs);
  for (const char* selected : {"F", "G", "x"}) Remove(selected);
  EXPECT_EQ(record.WentInside(0), 3);  // F/a, F/S/b, F/S
  EXPECT_EQ(record.WentInside(1), 0);
  EXPECT_EQ(record.WentInside(2), 1);  // G/c
  EXPECT_EQ(record.WentInside(3), 0);
  EXPECT_EQ(record.Removed(), 6);  // F with its three, G/c and x
}

TEST_F(RunRecordTest, WhatIsRemovedLeavesNothingToTell) {
  tmp.Folder("F");
  tmp.File("F/a");
  EXPECT_EQ(Remove("F"), 2);
  EXPECT_FALSE(tmp.Exists("F"));
  // A folder that gained an entry behind the walk's back stays for that.
  tmp.Folder("G");
  BEntry g = EntryFor(tmp / "G");
  tmp.File("G/late");
  EXPECT_EQ(g.Remove(), B_DIRECTORY_NOT_EMPTY);
  EXPECT_EQ(Why("G").error, ENOTEMPTY);
  EXPECT_TRUE(Why("G").own);
}

}  // namespace
