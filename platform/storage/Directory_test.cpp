/*
 * Runs BDirectory over real folders, each test in its own TempTree, and compares what iteration
 * yields with what was put there. Folders are reached by path, which goes through OpenPath and
 * follows links, or by ref or entry, which go through OpenAt and refuse them. Names are gathered
 * in a set where only presence matters and in a counting map where a repeat must show. The last
 * tests cover ownership: entries share the folder's handle, so its descriptor stays open until the
 * last of them lets go.
 */
#include <Directory.h>
#include <Entry.h>

#include "KitEntries.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <vector>
#include <string>

using qdtest::EntryFor;
using qdtest::RefInside;
using qdtest::Lexists;
using qdtest::OpenDescriptors;
using qdtest::TempTree;
using qdtest::WriteFile;

namespace {

// Reads from wherever the directory stands, so a second listing needs a Rewind first. A failed
// read ends the loop just as the end does and shows up only as missing names; the set also hides a
// name given twice.
std::set<std::string> ListNames(BDirectory* dir) {
  std::set<std::string> names;
  BEntry entry;
  char name[B_FILE_NAME_LENGTH];
  while (dir->GetNextEntry(&entry) == B_OK) {
    entry.GetName(name);
    names.insert(name);
  }
  return names;
}

}  // namespace

// Several getdents buffers' worth of entries, each removed right after it
// is yielded: every one must come exactly once, none skipped, and the
// folder must then go while the iteration still holds it open.
TEST(DirectoryTest, IteratesWhileRemovingEachYieldedEntry) {
  TempTree tmp;
  const std::string folder = tmp / "many";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  std::set<std::string> made;
  for (int i = 0; i < 5000; ++i) {
    // Names of 27 to 30 bytes make kernel records of about 50, so 5000 of them take over thirty
    // reads of 8192 bytes, with removals falling between the reads.
    std::string name = "entry-with-a-longish-name-" + std::to_string(i);
    // Every tenth entry is a folder, 500 in all, so the removals below go through both rmdir and
    // unlink.
    if (i % 10 == 0)
      ASSERT_EQ(::mkdir((folder + "/" + name).c_str(), 0755), 0);
    else
      WriteFile(folder + "/" + name);
    made.insert(name);
  }

  BEntry folderEntry = EntryFor(folder);
  ASSERT_EQ(folderEntry.InitCheck(), B_OK);
  BDirectory dir(&folderEntry);
  ASSERT_EQ(dir.InitCheck(), B_OK);
  std::map<std::string, int> seen;
  BEntry child;
  char name[B_FILE_NAME_LENGTH];
  status_t status;
  // The status is kept so that the real end can be told from a read that failed partway.
  while ((status = dir.GetNextEntry(&child)) == B_OK) {
    ASSERT_EQ(child.GetName(name), B_OK);
    ++seen[name];
    ASSERT_EQ(child.Remove(), B_OK) << name;
  }
  EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
  EXPECT_EQ(dir.GetNextEntry(&child), B_ENTRY_NOT_FOUND) << "end stays the end";

  // Equal sizes together with the membership check below prove that the two sets of names are the
  // same.
  EXPECT_EQ(seen.size(), made.size());
  for (const auto& [leaf, times] : seen) {
    EXPECT_EQ(times, 1) << leaf;
    EXPECT_TRUE(made.count(leaf)) << leaf;
  }
  EXPECT_EQ(folderEntry.Remove(), B_OK) << "folder still open for iteration";
  EXPECT_FALSE(Lexists(folder));
}

TEST(DirectoryTest, YieldsEveryEntryButDotAndDotDot) {
  TempTree tmp;
  WriteFile(tmp / "file");
  ASSERT_EQ(::mkdir((tmp / "sub").c_str(), 0755), 0);
  // The link points back at its own folder: it must be listed as a name and not followed.
  ASSERT_EQ(::symlink(".", (tmp / "self").c_str()), 0);
  WriteFile(tmp / ".hidden");
  // Begins with two dots but goes on, so a filter that looked only at the first two characters
  // would wrongly drop it.
  WriteFile(tmp / "..twodots");

  BDirectory dir(tmp.Path().c_str());
  ASSERT_EQ(dir.InitCheck(), B_OK);
  const std::set<std::string> expected{"file", "sub", "self", ".hidden",
                                       "..twodots"};
  EXPECT_EQ(ListNames(&dir), expected);
  ASSERT_EQ(dir.Rewind(), B_OK);
  EXPECT_EQ(ListNames(&dir), expected) << "after Rewind";
}

// Names up to the longest a file system takes, over several reads'
// worth: each comes whole, and a Rewind midway drops what was read ahead
// and starts over from the first.
TEST(DirectoryTest, RewindMidwayStartsOverWithLongNames) {
  TempTree tmp;
  std::set<std::string> made;
  for (int i = 0; i < 300; ++i) {
    std::string name = std::to_string(i) + "-";
    // Every third name has 255 bytes, the most that the packed record's single length byte can
    // hold; the rest run from 40 to 239. The number and dash in front keep the names distinct.
    name.resize(i % 3 == 0 ? 255 : 40 + i % 200, 'n');
    WriteFile(tmp / name);
    made.insert(name);
  }
  BDirectory dir(tmp.Path().c_str());
  ASSERT_EQ(dir.InitCheck(), B_OK);
  BEntry entry;
  char name[B_FILE_NAME_LENGTH];
  for (int i = 0; i < 150; ++i) {
    ASSERT_EQ(dir.GetNextEntry(&entry), B_OK);
    ASSERT_EQ(entry.GetName(name), B_OK);
    EXPECT_TRUE(made.count(name)) << name;
  }
  ASSERT_EQ(dir.Rewind(), B_OK);
  // Counted from the Rewind on: names left over from the earlier read would come out a second time
  // and show as 2.
  std::map<std::string, int> seen;
  while (dir.GetNextEntry(&entry) == B_OK) {
    ASSERT_EQ(entry.GetName(name), B_OK);
    ++seen[name];
  }
  EXPECT_EQ(seen.size(), made.size());
  for (const auto& [leaf, times] : seen) {
    EXPECT_EQ(times, 1) << leaf;
    EXPECT_TRUE(made.count(leaf)) << leaf;
  }
}

// The kernel still reports . and .. here; Fill drops both, finds nothing kept and reads again
// until the end is reported.
TEST(DirectoryTest, EmptyFolderEndsAtOnce) {
  TempTree tmp;
  BDirectory dir(tmp.Path().c_str());
  BEntry entry;
  EXPECT_EQ(dir.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(entry.InitCheck(), B_NO_INIT) << "a failed step leaves no entry";
}

// A folder that cannot be opened fails the first GetNextEntry with the
// open's error, whatever stands in the folder's place.
TEST(DirectoryTest, UnopenableFolderFailsAtOnce) {
  TempTree tmp;
  WriteFile(tmp / "file");
  ASSERT_EQ(::mkdir((tmp / "target").c_str(), 0755), 0);
  WriteFile(tmp / "target/inside");
  ASSERT_EQ(::symlink("target", (tmp / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (tmp / "dangling").c_str()), 0);

  struct Case {
    const char* leaf;
    status_t open;
  } cases[] = {
      {"file", B_NOT_A_DIRECTORY},
      {"link", B_NOT_A_DIRECTORY},  // never entered, though it points at one
      {"dangling", B_NOT_A_DIRECTORY},
      {"missing", B_ENTRY_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leaf);
    entry_ref ref = RefInside(tmp.Path(), c.leaf);
    BEntry entry;
    // Succeeds even for the missing leaf, since BEntry::SetTo opens only the parent folder. The
    // error must therefore come from the BDirectory.
    ASSERT_EQ(entry.SetTo(&ref), B_OK);
    BDirectory dir(&entry);
    EXPECT_EQ(dir.InitCheck(), c.open);
    BEntry child;
    EXPECT_EQ(dir.GetNextEntry(&child), c.open);
    // After a failed open there is no handle, so Rewind must return the stored status before it
    // touches one.
    EXPECT_EQ(dir.Rewind(), c.open);
  }
  EXPECT_TRUE(Lexists(tmp / "target/inside"));
}

TEST(DirectoryTest, OpensFromRefAndPath) {
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "sub").c_str(), 0755), 0);
  WriteFile(tmp / "sub/a");

  entry_ref ref;
  ASSERT_EQ(get_ref_for_path((tmp / "sub").c_str(), &ref), B_OK);
  BDirectory fromRef(&ref);
  ASSERT_EQ(fromRef.InitCheck(), B_OK);
  EXPECT_EQ(ListNames(&fromRef), std::set<std::string>{"a"});

  BDirectory fromPath((tmp / "sub").c_str());
  ASSERT_EQ(fromPath.InitCheck(), B_OK);
  EXPECT_EQ(ListNames(&fromPath), std::set<std::string>{"a"});

  EXPECT_EQ(BDirectory((tmp / "none").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_EQ(BDirectory((tmp / "sub/a").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
  // The cast picks the path constructor; a bare nullptr would fit the entry and ref ones equally
  // well.
  EXPECT_EQ(BDirectory(static_cast<const char*>(nullptr)).InitCheck(),
            B_BAD_VALUE);
  // An entry that was never set passes on its own status, B_NO_INIT, unlike a null pointer, which
  // gives B_BAD_VALUE.
  BEntry unset;
  EXPECT_EQ(BDirectory(&unset).InitCheck(), B_NO_INIT);
}

TEST(DirectoryTest, TraversalIsNotSupported) {
  TempTree tmp;
  WriteFile(tmp / "a");
  BDirectory dir(tmp.Path().c_str());
  BEntry entry;
  // Refused before the handle is read, so the only entry is still there for the next call.
  EXPECT_EQ(dir.GetNextEntry(&entry, true), B_NOT_SUPPORTED);
  EXPECT_EQ(dir.GetNextEntry(&entry), B_OK) << "the refusal consumed nothing";
}

// Entries keep their folder open: they stay usable after the BDirectory
// that yielded them is gone.
TEST(DirectoryTest, EntriesOutliveTheirDirectory) {
  TempTree tmp;
  WriteFile(tmp / "a");
  // Declared outside the block so that it alone holds the folder's handle once the directory is
  // destroyed.
  BEntry entry;
  {
    BDirectory dir(tmp.Path().c_str());
    ASSERT_EQ(dir.GetNextEntry(&entry), B_OK);
  }
  EXPECT_TRUE(entry.Exists());
  EXPECT_EQ(entry.Remove(), B_OK);
  EXPECT_FALSE(Lexists(tmp / "a"));
}

// However many entries are kept, a folder costs one descriptor, and a
// folder opened from an entry costs one more, not two.
TEST(DirectoryTest, EntriesShareTheirFolderDescriptor) {
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "sub").c_str(), 0755), 0);
  for (int i = 0; i < 1000; ++i) WriteFile(tmp / ("f" + std::to_string(i)));
  const int before = OpenDescriptors();
  {
    BDirectory dir(tmp.Path().c_str());
    std::vector<BEntry> kept;
    BEntry entry;
    while (dir.GetNextEntry(&entry) == B_OK) kept.push_back(entry);
    // The 1000 files and the folder sub.
    ASSERT_EQ(kept.size(), 1001u);
    EXPECT_EQ(OpenDescriptors(), before + 1);

    BEntry sub = EntryFor(tmp / "sub");
    BDirectory inner(&sub);
    ASSERT_EQ(inner.InitCheck(), B_OK);
    // One for dir, one for the parent that this separately made entry opened for itself, and one
    // for sub as opened by inner.
    EXPECT_EQ(OpenDescriptors(), before + 3) << "sub's parent and sub";
  }
  EXPECT_EQ(OpenDescriptors(), before) << "all closed with their owners";
}
