// Removed folders are closed off the walk's thread: what a walk that
// removed a tree leaves open, and when.
#include <Directory.h>
#include <Entry.h>

#include "FileLimit.h"
#include "Wait.h"
#include "storage/FolderRelease.h"
#include "storage/StorageObserver.h"
#include "KitEntries.h"
#include "TempTree.h"
#include "support/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

using qdtest::EntryFor;
using qdtest::Lexists;
using qdtest::OpenDescriptors;
using qdtest::TempTree;
using qdtest::WriteFile;

namespace {

// Removes `entry` and what is inside it, each folder removed while it is
// still open for iteration (so its close comes after it is gone);
// counts what it removed.
void RemoveWhileOpen(BEntry* entry, int* removed) {
  if (entry->IsDirectory()) {
    BDirectory dir(entry);
    BEntry child;
    while (dir.GetNextEntry(&child) == B_OK) RemoveWhileOpen(&child, removed);
    if (entry->Remove() == B_OK) ++*removed;
    return;
  }
  if (entry->Remove() == B_OK) ++*removed;
}

// Counts this process's descriptors when `name` is about to be removed.
class CountAtRemoval : public BPrivate::StorageObserver {
 public:
  explicit CountAtRemoval(const char* name) : fName(name) {
    BPrivate::SetStorageObserver(this);
  }
  ~CountAtRemoval() { BPrivate::SetStorageObserver(nullptr); }
  void Observe(const BPrivate::StorageEvent& event) override {
    if (event.kind == BPrivate::StorageEvent::Kind::kRemoving &&
        event.name == fName)
      count = OpenDescriptors();
  }
  int count = -1;

 private:
  const std::string fName;
};

// Holds every helper's close back while it lives, as a disk that takes
// long to discard would: what the helpers took stays open meanwhile.
class HeldCloses {
 public:
  HeldCloses() : fPrevious(BPrivate::SetHelperClose(&Close)) {
    std::lock_guard<std::mutex> hold(sLock);
    sHeld = true;
  }
  ~HeldCloses() {
    {
      std::lock_guard<std::mutex> hold(sLock);
      sHeld = false;
    }
    sLetGo.notify_all();
    BPrivate::SetHelperClose(fPrevious);
  }

 private:
  static int Close(int fd) {
    std::unique_lock<std::mutex> hold(sLock);
    sLetGo.wait_for(hold, qdtest::kWaitBound, [] { return !sHeld; });
    return ::close(fd);
  }

  static inline std::mutex sLock;
  static inline std::condition_variable sLetGo;
  static inline bool sHeld = false;
  const BPrivate::HelperClose fPrevious;
};

// Whether closes go to the helpers where `tmp` lies: only where freeing
// waits for the disk (online discard) are they worth handing on.
bool HelpersCloseIn(const TempTree& tmp) {
  struct stat st;
  return ::stat(tmp.Path().c_str(), &st) == 0 &&
         BPrivate::FreeingWaitsForDisk(st.st_dev);
}

constexpr char kNoDiscard[] =
    "the scratch folder's file system frees without waiting for the disk "
    "(not mounted with online discard), so every close is made at once";

}  // namespace

// Folders two deep, so that closes wait at both depths; the last folder
// removed inside a parent is the one a helper leaves for the walk, so a
// removal that did not wait would leave it open every time.
TEST(FolderReleaseTest, AFolderGoesOnlyOnceTheFoldersInsideItAreClosed) {
  TempTree tmp;
  if (!HelpersCloseIn(tmp)) GTEST_SKIP() << kNoDiscard;
  ASSERT_EQ(::mkdir((tmp / "top").c_str(), 0755), 0);
  for (int i = 0; i < 40; ++i) {
    const std::string folder = tmp / ("top/d" + std::to_string(i));
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/e").c_str(), 0755), 0);
    WriteFile(folder + "/f");
  }
  BEntry top = EntryFor(tmp / "top");
  ASSERT_EQ(top.InitCheck(), B_OK);
  const int before = OpenDescriptors();
  int removed = 0;
  {
    CountAtRemoval atTop("top");
    RemoveWhileOpen(&top, &removed);
    EXPECT_EQ(atTop.count, before + 1) << "top still open for iteration, "
                                          "every folder inside it closed";
  }
  EXPECT_EQ(removed, 121);
  EXPECT_FALSE(Lexists(tmp / "top"));
  EXPECT_LE(OpenDescriptors(), before + 1) << "only top's own close may wait";

  const std::filesystem::path place(tmp.Path());
  BPrivate::UniqueFd above(::open(place.parent_path().c_str(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(above.IsValid());
  BPrivate::WaitForReleasesIn(above.Get(), place.filename().c_str());
  above.Reset();
  EXPECT_EQ(OpenDescriptors(), before) << "every removed folder closed";
}

// Many removed folders wait for their closes, then the walk goes deep
// under an open-file limit that holds its depth and little more: the
// waiting closes must give way rather than end the walk early.
TEST(FolderReleaseTest, WaitingClosesLeaveTheWholeDepthToTheWalk) {
  constexpr int kWide = 200;
  constexpr int kDeep = 60;
  TempTree tmp;
  if (!HelpersCloseIn(tmp)) GTEST_SKIP() << kNoDiscard;
  for (int i = 0; i < kWide; ++i)
    ASSERT_EQ(::mkdir((tmp / ("w" + std::to_string(i))).c_str(), 0755), 0);
  tmp.Deep("deep", kDeep, "bottom");
  const int before = OpenDescriptors();

  HeldCloses held;
  for (int i = 0; i < kWide; ++i) {
    BEntry folder = EntryFor(tmp / ("w" + std::to_string(i)));
    BDirectory open(&folder);
    ASSERT_EQ(open.InitCheck(), B_OK);
    ASSERT_EQ(folder.Remove(), B_OK);  // removed while open: its close waits
  }
  ASSERT_GT(OpenDescriptors(), before + kDeep)
      << "the removed folders' closes are waiting";

  int counted = 0;
  {
    qdtest::FileLimit low(static_cast<rlim_t>(before + kDeep + 8));
    ASSERT_TRUE(low.Ok());
    BEntry deep = EntryFor(tmp / "deep");
    ASSERT_EQ(deep.InitCheck(), B_OK);
    qdtest::CountTree(&deep, &counted);
  }
  EXPECT_EQ(counted, kDeep + 1) << "every level opened, the bottom file counted";
}

// A file removed with its freeing left to a helper: the name goes at
// once, what stays (another link, a name that cannot go) keeps every
// byte, and no descriptor is left once the helpers are done.
TEST(FolderReleaseTest, AFileFreedAsideIsGoneOnlyWhenItsNameIs) {
  TempTree tmp;
  const std::string content(64 * 1024, 'x');  // blocks on any disk
  struct Case {
    const char* what;
    const char* name;
    bool removed;
    int error;
  };
  ASSERT_EQ(::mkdir((tmp / "top").c_str(), 0755), 0);
  WriteFile(tmp / "top/alone", content);
  WriteFile(tmp / "top/linked", content);
  ASSERT_EQ(::link((tmp / "top/linked").c_str(), (tmp / "top/other").c_str()), 0);
  ASSERT_EQ(::mkdir((tmp / "top/folder").c_str(), 0755), 0);
  WriteFile(tmp / "top/folder/inside", content);
  const Case cases[] = {
      {"a file with blocks", "alone", true, 0},
      {"one of two links", "linked", true, 0},
      {"a folder (not a file)", "folder", false, EISDIR},
      {"a name not there", "missing", false, ENOENT},
  };
  const int before = OpenDescriptors();
  BPrivate::UniqueFd top(::open((tmp / "top").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(top.IsValid());
  struct stat st;
  ASSERT_EQ(::fstat(top.Get(), &st), 0);
  const BPrivate::ReleasedFrom itself{st.st_dev, st.st_ino, true};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errno = 0;
    EXPECT_EQ(BPrivate::UnlinkFreeingAside(top.Get(), c.name, itself), c.removed);
    if (!c.removed) {
      EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(Lexists(tmp / ("top/" + std::string(c.name))),
              !c.removed && c.error != ENOENT);
  }
  EXPECT_EQ(qdtest::ReadFile(tmp / "top/other"), content);
  EXPECT_EQ(qdtest::ReadFile(tmp / "top/folder/inside"), content);
  top.Reset();
  BPrivate::UniqueFd above(::open(tmp.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  BPrivate::WaitForReleasesIn(above.Get(), "top");
  above.Reset();
  EXPECT_EQ(OpenDescriptors(), before) << "every held file closed";
}

TEST(FolderReleaseTest, OnlyAPlainDiscardMountWaitsForTheDisk) {
  const struct {
    const char* line;
    bool discards;
  } cases[] = {
      {"29 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,discard,errors=remount-ro", true},
      {"29 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda discard", true},
      {"29 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw,errors=remount-ro", false},
      {"29 1 254:0 / / rw - ext4 /dev/vda rw,nodiscard", false},
      {"40 1 0:31 / /b rw - btrfs /dev/sdb rw,discard=async,space_cache=v2", false},
      // The word elsewhere on the line is not an option of the mount.
      {"41 1 0:32 / /discard rw,discard - tmpfs discard rw,size=10k", false},
      {"garbled line with discard", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BPrivate::MountLineDiscards(c.line), c.discards) << c.line;
}
