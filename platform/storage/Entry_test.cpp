#include <Directory.h>
#include <Entry.h>

#include "Immutable.h"
#include "KitEntries.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using qdtest::CountTree;
using qdtest::EntryFor;
using qdtest::Immutable;
using qdtest::Lexists;
using qdtest::ReadFile;
using qdtest::RefInside;
using qdtest::RemoveTree;
using qdtest::TempTree;
using qdtest::WriteFile;

namespace {

// The entry named `leaf` as the listing of `folder` yields it.
BEntry ListedEntry(const std::string& folder, const char* leaf) {
  BDirectory dir(folder.c_str());
  BEntry entry;
  char name[B_FILE_NAME_LENGTH];
  while (dir.GetNextEntry(&entry) == B_OK) {
    entry.GetName(name);
    if (std::strcmp(name, leaf) == 0) return entry;
  }
  return BEntry();
}

// tmp/target holds a file that no walk elsewhere may touch.
void MakeTarget(const TempTree& tmp) {
  ASSERT_EQ(::mkdir((tmp / "target").c_str(), 0755), 0);
  WriteFile(tmp / "target/keep", "precious");
}

}  // namespace

// What each kind of entry answers, whether it comes from a listing (with
// the file system's d_type) or from a ref (kind unknown until asked).
TEST(EntryTest, KindsOfEntries) {
  TempTree tmp;
  MakeTarget(tmp);
  WriteFile(tmp / "file");
  ASSERT_EQ(::symlink("target", (tmp / "dirlink").c_str()), 0);
  ASSERT_EQ(::symlink("file", (tmp / "filelink").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (tmp / "dangling").c_str()), 0);

  struct Case {
    const char* leaf;
    bool file, directory, link;
  } cases[] = {
      {"file", true, false, false},
      {"target", false, true, false},
      {"dirlink", false, false, true},
      {"filelink", false, false, true},
      {"dangling", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaf);
    BEntry listed = ListedEntry(tmp.Path(), c.leaf);
    entry_ref ref = RefInside(tmp.Path(), c.leaf);
    BEntry fromRef(&ref);
    for (BEntry* entry : {&listed, &fromRef}) {
      ASSERT_EQ(entry->InitCheck(), B_OK);
      EXPECT_TRUE(entry->Exists());
      EXPECT_EQ(entry->IsFile(), c.file);
      EXPECT_EQ(entry->IsDirectory(), c.directory);
      EXPECT_EQ(entry->IsSymLink(), c.link);
    }
  }
}

// Entries are typed with lstat semantics and folders opened O_NOFOLLOW:
// a link to a folder counts as one entry and its target keeps its
// contents, and links to ".", ".." and outside the tree, which would
// loop or escape a walk that followed them, are each one entry too.
TEST(EntryTest, LinksAreNeverFollowed) {
  TempTree tmp;
  MakeTarget(tmp);
  ASSERT_EQ(::symlink((tmp / "target").c_str(), (tmp / "link").c_str()), 0);
  ASSERT_EQ(::mkdir((tmp / "tree").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(".", (tmp / "tree/self").c_str()), 0);
  ASSERT_EQ(::symlink("..", (tmp / "tree/up").c_str()), 0);
  ASSERT_EQ(::symlink("../target", (tmp / "tree/out").c_str()), 0);

  BEntry link = EntryFor(tmp / "link");
  int count = 0;
  CountTree(&link, &count);
  EXPECT_EQ(count, 1);
  std::vector<std::string> visited;
  RemoveTree(&link, &visited);
  EXPECT_EQ(visited, std::vector<std::string>{"link"});
  EXPECT_FALSE(Lexists(tmp / "link"));

  BEntry tree = EntryFor(tmp / "tree");
  count = 0;
  CountTree(&tree, &count);
  EXPECT_EQ(count, 4);
  visited.clear();
  RemoveTree(&tree, &visited);
  EXPECT_EQ(visited.size(), 4u);
  EXPECT_FALSE(Lexists(tmp / "tree"));

  EXPECT_EQ(ReadFile(tmp / "target/keep"), "precious");
}

// The folder is listed, then swapped for a link of the same name before
// it is opened: the walk must not enter the link's target, and the
// removal takes the link, not what it points at.
TEST(EntryTest, FolderSwappedForLinkAfterListingIsNotEntered) {
  TempTree tmp;
  MakeTarget(tmp);
  ASSERT_EQ(::mkdir((tmp / "tree").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((tmp / "tree/victim").c_str(), 0755), 0);
  WriteFile(tmp / "tree/victim/own");

  BEntry victim = ListedEntry(tmp / "tree", "victim");
  ASSERT_EQ(victim.InitCheck(), B_OK);
  ASSERT_TRUE(victim.IsDirectory()) << "the listing saw a folder";

  ASSERT_EQ(::rename((tmp / "tree/victim").c_str(), (tmp / "moved").c_str()), 0);
  ASSERT_EQ(::symlink((tmp / "target").c_str(), (tmp / "tree/victim").c_str()), 0);

  BDirectory dir(&victim);
  EXPECT_NE(dir.InitCheck(), B_OK);
  BEntry child;
  EXPECT_NE(dir.GetNextEntry(&child), B_OK);

  std::vector<std::string> visited;
  RemoveTree(&victim, &visited);
  EXPECT_EQ(visited, std::vector<std::string>{"victim"});
  EXPECT_FALSE(Lexists(tmp / "tree/victim")) << "the link itself went";
  EXPECT_EQ(ReadFile(tmp / "target/keep"), "precious");
  EXPECT_TRUE(Lexists(tmp / "moved/own"));
}

// The same swap, the other way: a file listed, then a folder put in its
// place, is removed only if that folder is empty.
TEST(EntryTest, RemoveFollowsWhatStandsThereNow) {
  TempTree tmp;
  WriteFile(tmp / "was-file");
  ASSERT_EQ(::mkdir((tmp / "was-dir").c_str(), 0755), 0);
  BEntry wasFile = ListedEntry(tmp.Path(), "was-file");
  BEntry wasDir = ListedEntry(tmp.Path(), "was-dir");
  ASSERT_EQ(::unlink((tmp / "was-file").c_str()), 0);
  ASSERT_EQ(::mkdir((tmp / "was-file").c_str(), 0755), 0);
  WriteFile(tmp / "was-file/inside");
  ASSERT_EQ(::rmdir((tmp / "was-dir").c_str()), 0);
  WriteFile(tmp / "was-dir");

  EXPECT_EQ(wasFile.Remove(), B_DIRECTORY_NOT_EMPTY);
  EXPECT_TRUE(Lexists(tmp / "was-file/inside"));
  EXPECT_EQ(wasDir.Remove(), B_OK);
  EXPECT_FALSE(Lexists(tmp / "was-dir"));
}

TEST(EntryTest, RemoveRefusesANonEmptyFolderAndAMissingEntry) {
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "full").c_str(), 0755), 0);
  WriteFile(tmp / "full/a");
  BEntry full = EntryFor(tmp / "full");
  EXPECT_EQ(full.Remove(), B_DIRECTORY_NOT_EMPTY);
  EXPECT_TRUE(Lexists(tmp / "full/a"));

  entry_ref ref = RefInside(tmp.Path(), "missing");
  BEntry missing;
  ASSERT_EQ(missing.SetTo(&ref), B_OK) << "the leaf is not looked at";
  EXPECT_FALSE(missing.Exists());
  EXPECT_FALSE(missing.IsDirectory());
  EXPECT_EQ(missing.Remove(), B_ENTRY_NOT_FOUND);
  struct stat st;
  EXPECT_EQ(missing.GetStat(&st), B_ENTRY_NOT_FOUND);
}

// A ref resolves only to the very folder it was made in.
// A ref that holds no folder (as one read back from bytes) resolves by
// its path, and only to the folder it was made for.
TEST(EntryTest, RefsThatNoLongerResolve) {
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "dir").c_str(), 0755), 0);
  WriteFile(tmp / "dir/x", "old");
  entry_ref ref = RefInside(tmp / "dir", "x");
  ASSERT_EQ(BEntry(&ref).InitCheck(), B_OK);

  // Another folder now stands at the old place, with an x of its own.
  ASSERT_EQ(::rename((tmp / "dir").c_str(), (tmp / "dir.old").c_str()), 0);
  ASSERT_EQ(::mkdir((tmp / "dir").c_str(), 0755), 0);
  WriteFile(tmp / "dir/x", "new");
  BEntry replaced(&ref);
  EXPECT_EQ(replaced.InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(replaced.Remove(), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(ReadFile(tmp / "dir/x"), "new");

  // A file now stands where the folder was.
  ASSERT_EQ(::rename((tmp / "dir").c_str(), (tmp / "dir.new").c_str()), 0);
  WriteFile(tmp / "dir");
  EXPECT_EQ(BEntry(&ref).InitCheck(), B_ENTRY_NOT_FOUND);

  // The folder is gone altogether.
  ASSERT_EQ(::unlink((tmp / "dir").c_str()), 0);
  EXPECT_EQ(BEntry(&ref).InitCheck(), B_ENTRY_NOT_FOUND);

  // BDirectory checks the node as BEntry does.
  ASSERT_EQ(::rename((tmp / "dir.old").c_str(), (tmp / "dir").c_str()), 0);
  EXPECT_EQ(BEntry(&ref).InitCheck(), B_OK) << "the same folder is back";
  entry_ref parentRef = RefInside(tmp.Path(), "dir");
  parentRef.directory += 1;
  EXPECT_EQ(BDirectory(&parentRef).InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(ReadFile(tmp / "dir/x"), "old");
}

TEST(EntryTest, RefsWithBadNamesAreRefused) {
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "dir").c_str(), 0755), 0);
  const std::string longName(B_FILE_NAME_LENGTH, 'n');
  for (const char* name :
       {"", ".", "..", "../dir", "dir/x", "/etc", longName.c_str()}) {
    SCOPED_TRACE(name);
    entry_ref ref = RefInside(tmp / "dir", name);
    BEntry entry(&ref);
    EXPECT_EQ(entry.InitCheck(), B_BAD_VALUE);
    EXPECT_EQ(entry.Remove(), B_BAD_VALUE);
  }
  EXPECT_TRUE(Lexists(tmp / "dir"));

  entry_ref noName = RefInside(tmp.Path(), "dir");
  noName.set_name(nullptr);
  EXPECT_EQ(BEntry(&noName).InitCheck(), B_BAD_VALUE);
  EXPECT_EQ(BEntry(nullptr).InitCheck(), B_BAD_VALUE);
  entry_ref ref = RefInside(tmp.Path(), "dir");
  EXPECT_EQ(BEntry(&ref, true).InitCheck(), B_NOT_SUPPORTED);
}

TEST(EntryTest, NameAndRefOfAnEntry) {
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "dir").c_str(), 0755), 0);
  const std::string longest(B_FILE_NAME_LENGTH - 1, 'l');
  WriteFile(tmp / ("dir/" + longest));

  BEntry entry = ListedEntry(tmp / "dir", longest.c_str());
  char name[B_FILE_NAME_LENGTH];
  ASSERT_EQ(entry.GetName(name), B_OK);
  EXPECT_EQ(name, longest);

  // The ref of a listed entry finds the folder where it stands now.
  ASSERT_EQ(::rename((tmp / "dir").c_str(), (tmp / "renamed").c_str()), 0);
  entry_ref ref;
  ASSERT_EQ(entry.GetRef(&ref), B_OK);
  struct stat folder;
  ASSERT_EQ(::stat((tmp / "renamed").c_str(), &folder), 0);
  EXPECT_EQ(ref.device, folder.st_dev);
  EXPECT_EQ(ref.directory, folder.st_ino);
  EXPECT_STREQ(ref.name, longest.c_str());
  BEntry again(&ref);
  ASSERT_EQ(again.InitCheck(), B_OK);
  EXPECT_TRUE(again.Exists());
  entry_ref second;
  ASSERT_EQ(again.GetRef(&second), B_OK);
  EXPECT_TRUE(second == ref);

  BEntry unset;
  std::strcpy(name, "stale");
  EXPECT_EQ(unset.GetName(name), B_NO_INIT);
  EXPECT_STREQ(name, "") << "a failed read still leaves a string";
  EXPECT_EQ(unset.GetRef(&second), B_NO_INIT);
  EXPECT_FALSE(unset.Exists());
  EXPECT_FALSE(unset.IsDirectory());

  // Once its folder is gone an entry has no place a ref could name.
  ASSERT_EQ(::unlink((tmp / ("renamed/" + longest)).c_str()), 0);
  ASSERT_EQ(::rmdir((tmp / "renamed").c_str()), 0);
  EXPECT_EQ(entry.GetRef(&second), B_ENTRY_NOT_FOUND);
}

// What cannot be removed stays, even for root: an immutable file, or
// everything in an immutable folder. The walk still meets every entry,
// removes the rest, and the folders above what stays stay too.
TEST(EntryTest, WhatCannotBeRemovedStays) {
  struct Case {
    const char* immutable;
    std::vector<const char*> stay, go;
  } cases[] = {
      {"top/deep/stuck", {"top", "top/deep", "top/deep/stuck"},
       {"top/deep/free", "top/other"}},
      {"top/deep", {"top", "top/deep", "top/deep/stuck", "top/deep/free"},
       {"top/other"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.immutable);
    TempTree tmp;
    ASSERT_EQ(::mkdir((tmp / "top").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((tmp / "top/deep").c_str(), 0755), 0);
    WriteFile(tmp / "top/deep/stuck");
    WriteFile(tmp / "top/deep/free");
    WriteFile(tmp / "top/other");
    Immutable guard(tmp / c.immutable);
    if (!guard.Supported())
      GTEST_SKIP() << "the immutable attribute is not available here";

    BEntry stuck = EntryFor(tmp / "top/deep/stuck");
    EXPECT_EQ(stuck.Remove(), B_NOT_ALLOWED);
    BEntry top = EntryFor(tmp / "top");
    std::vector<std::string> visited;
    RemoveTree(&top, &visited);
    EXPECT_EQ(visited.size(), 5u);
    for (const char* leaf : c.stay) EXPECT_TRUE(Lexists(tmp / leaf)) << leaf;
    for (const char* leaf : c.go) EXPECT_FALSE(Lexists(tmp / leaf)) << leaf;
  }
}

namespace {

entry_ref PinnedRef(const std::string& path) {
  entry_ref ref;
  EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
  EXPECT_EQ(ref.pin_node(), B_OK);
  return ref;
}

}  // namespace

// An entry set from a pinned ref acts only on the node it was pinned to:
// whatever stands under its name later, of any kind, is left alone.
TEST(EntryTest, APinnedEntryActsOnlyOnItsOwnNode) {
  using Step = std::function<void(const TempTree&)>;
  const Step file = [](const TempTree& t) { WriteFile(t / "e", "pinned"); };
  const Step folder = [](const TempTree& t) {
    ASSERT_EQ(::mkdir((t / "e").c_str(), 0755), 0);
  };
  const Step moveAway = [](const TempTree& t) {
    ASSERT_EQ(::rename((t / "e").c_str(), (t / "away").c_str()), 0);
  };
  struct Case {
    const char* what;
    Step make, change;
    bool removed;
    bool replaced;  // something else stands under the name afterwards
    bool movedAway = true;  // the pinned node is kept under "away"
  };
  const Case cases[] = {
      {"unchanged", file, [](const TempTree&) {}, true, false},
      {"a file replaced by a folder", file,
       [&](const TempTree& t) {
         moveAway(t);
         folder(t);
         ASSERT_EQ(::mkdir((t / "e/inner").c_str(), 0755), 0);
       },
       false, true},
      {"an empty folder replaced by another", folder,
       [&](const TempTree& t) {
         moveAway(t);
         folder(t);
       },
       false, true},
      {"a link replaced by a link",
       [](const TempTree& t) { ASSERT_EQ(::symlink("one", (t / "e").c_str()), 0); },
       [&](const TempTree& t) {
         moveAway(t);
         ASSERT_EQ(::symlink("two", (t / "e").c_str()), 0);
       },
       false, true},
      {"moved away, nothing in its place", file, moveAway, false, false},
      // ext4 gives the new file the old one's number at once.
      {"a file removed and made anew under its name", file,
       [](const TempTree& t) {
         ASSERT_EQ(::unlink((t / "e").c_str()), 0);
         WriteFile(t / "e", "new");
       },
       false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tmp;
    c.make(tmp);
    const entry_ref ref = PinnedRef(tmp / "e");
    c.change(tmp);
    BEntry entry(&ref);
    ASSERT_EQ(entry.InitCheck(), B_OK);
    if (!c.removed) {
      EXPECT_FALSE(entry.IsDirectory());
    }
    EXPECT_EQ(entry.Remove(), c.removed ? B_OK : B_ENTRY_NOT_FOUND);
    EXPECT_EQ(Lexists(tmp / "e"), c.replaced);
    if (!c.removed && c.movedAway) {
      EXPECT_TRUE(Lexists(tmp / "away")) << "the pinned node";
    }
  }
}

// A pinned folder swapped for another after it was seen to be a folder
// and before it is opened: the other one is not read.
TEST(EntryTest, APinnedFolderSwappedBeforeItOpensIsNotRead) {
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "e").c_str(), 0755), 0);
  const entry_ref ref = PinnedRef(tmp / "e");
  BEntry entry(&ref);
  ASSERT_TRUE(entry.IsDirectory());
  ASSERT_EQ(::rename((tmp / "e").c_str(), (tmp / "away").c_str()), 0);
  ASSERT_EQ(::mkdir((tmp / "e").c_str(), 0755), 0);
  WriteFile(tmp / "e/stranger");

  BDirectory dir(&entry);
  EXPECT_EQ(dir.InitCheck(), B_ENTRY_NOT_FOUND);
  BEntry child;
  EXPECT_NE(dir.GetNextEntry(&child), B_OK);
  EXPECT_EQ(entry.Remove(), B_ENTRY_NOT_FOUND);
  EXPECT_TRUE(Lexists(tmp / "e/stranger"));
}
