// Refs made from paths hold their folder: they find it after a rename or
// a move, and never resolve into another folder that took its place.
#include <Directory.h>
#include <Entry.h>
#include <Message.h>

#include "storage/FolderRelease.h"
#include "KitEntries.h"
#include "TempTree.h"
#include "support/UniqueFd.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using qdtest::CountTree;
using qdtest::Lexists;
using qdtest::OpenDescriptors;
using qdtest::ReadFile;
using qdtest::RemoveTree;
using qdtest::TempTree;
using qdtest::WriteFile;

TEST(FolderAnchorTest, RefsFollowTheirFolderAndNeverLandElsewhere) {
  struct Case {
    const char* what;
    // Changes the tree after the refs were made; returns where the
    // selected folder's entries now are ("" when nowhere).
    std::function<std::string(const TempTree&)> change;
  };
  const std::vector<Case> cases = {
      {"renamed",
       [](const TempTree& t) {
         ::rename((t / "dir").c_str(), (t / "dir2").c_str());
         return t / "dir2";
       }},
      {"moved into another folder",
       [](const TempTree& t) {
         ::mkdir((t / "other").c_str(), 0755);
         ::rename((t / "dir").c_str(), (t / "other/moved").c_str());
         return t / "other/moved";
       }},
      {"renamed, and another folder made in its place",
       [](const TempTree& t) {
         ::rename((t / "dir").c_str(), (t / "dir2").c_str());
         ::mkdir((t / "dir").c_str(), 0755);
         WriteFile(t / "dir/x", "stranger");
         return t / "dir2";
       }},
      {"emptied and removed, another folder made in its place",
       [](const TempTree& t) {
         ::unlink((t / "dir/x").c_str());
         ::unlink((t / "dir/F/y").c_str());
         ::rmdir((t / "dir/F").c_str());
         ::rmdir((t / "dir").c_str());
         ::mkdir((t / "dir").c_str(), 0755);
         WriteFile(t / "dir/x", "stranger");
         return std::string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tmp;
    ASSERT_EQ(::mkdir((tmp / "dir").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((tmp / "dir/F").c_str(), 0755), 0);
    WriteFile(tmp / "dir/x", "selected");
    WriteFile(tmp / "dir/F/y", "inside");
    entry_ref file;
    entry_ref folder;
    ASSERT_EQ(get_ref_for_path((tmp / "dir/x").c_str(), &file), B_OK);
    ASSERT_EQ(get_ref_for_path((tmp / "dir/F").c_str(), &folder), B_OK);
    // The refs travel as the selection does: in a message.
    BMessage selection;
    selection.AddRef("refs", &file);
    selection.AddRef("refs", &folder);
    file = entry_ref();
    folder = entry_ref();

    const std::string now = c.change(tmp);
    ASSERT_EQ(selection.FindRef("refs", 0, &file), B_OK);
    ASSERT_EQ(selection.FindRef("refs", 1, &folder), B_OK);
    BEntry fileEntry(&file);
    BEntry folderEntry(&folder);
    if (!now.empty()) {
      ASSERT_EQ(fileEntry.InitCheck(), B_OK);
      EXPECT_TRUE(fileEntry.Exists());
      int count = 0;
      CountTree(&folderEntry, &count);
      EXPECT_EQ(count, 2) << "the folder F and its y";
    }
    std::vector<std::string> visited;
    fileEntry.Remove();
    RemoveTree(&folderEntry, &visited);
    if (!now.empty()) {
      EXPECT_FALSE(Lexists(now + "/x"));
      EXPECT_FALSE(Lexists(now + "/F"));
    }
    if (Lexists(tmp / "dir")) {
      EXPECT_EQ(ReadFile(tmp / "dir/x"), "stranger")
          << "another folder at the old place is never touched";
    }
  }
}

TEST(FolderAnchorTest, OneHoldPerFolderSharedByCopies) {
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "dir").c_str(), 0755), 0);
  const int before = OpenDescriptors();
  std::vector<entry_ref> refs(50);
  for (size_t i = 0; i < refs.size(); ++i) {
    const std::string path = tmp / ("dir/f" + std::to_string(i));
    WriteFile(path);
    ASSERT_EQ(get_ref_for_path(path.c_str(), &refs[i]), B_OK);
  }
  EXPECT_EQ(OpenDescriptors(), before + 1) << "one folder, one descriptor";

  // A copy outlives the refs it came from and still follows the folder.
  entry_ref copy = refs[7];
  BMessage flattened;
  flattened.AddRef("refs", &refs[8]);
  refs.clear();
  EXPECT_EQ(OpenDescriptors(), before + 1);
  ASSERT_EQ(::rename((tmp / "dir").c_str(), (tmp / "moved").c_str()), 0);
  EXPECT_EQ(BEntry(&copy).Remove(), B_OK);
  EXPECT_FALSE(Lexists(tmp / "moved/f7"));
  {
    // Where freeing waits for the disk, a helper frees the removed file.
    BPrivate::UniqueFd top(::open(tmp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    BPrivate::WaitForReleasesIn(top.Get(), "moved");
  }

  // Read back from bytes, a ref holds nothing: it resolves by its path,
  // which no longer names its folder.
  std::vector<char> bytes(static_cast<size_t>(flattened.FlattenedSize()));
  ASSERT_EQ(flattened.Flatten(bytes.data(), static_cast<ssize_t>(bytes.size())), B_OK);
  BMessage read;
  ASSERT_EQ(read.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())), B_OK);
  entry_ref fromBytes;
  ASSERT_EQ(read.FindRef("refs", 0, &fromBytes), B_OK);
  EXPECT_EQ(BEntry(&fromBytes).InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_TRUE(Lexists(tmp / "moved/f8"));

  copy = entry_ref();
  flattened.MakeEmpty();
  EXPECT_EQ(OpenDescriptors(), before) << "the hold goes with the last ref";
}
