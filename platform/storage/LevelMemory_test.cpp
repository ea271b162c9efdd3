// What an open level of a walk keeps on the heap while the walk is
// deeper down: only the names it has not given out yet, whatever the
// names are and wherever the kernel puts "." and "..".
#include <Directory.h>
#include <Entry.h>

#include "KitEntries.h"
#include "TempTree.h"
#include "support/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>

#include <string>

using qdtest::EntryFor;
using qdtest::TempTree;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kHeapIsCounted = false;  // the sanitizers' heap is not malloc's
#else
constexpr bool kHeapIsCounted = true;
#endif

constexpr int kDepth = 300;

// `depth` nested folders `folder`, each beside `files` files; the
// files come after the folder in the kernel's order about as often as
// before it, so most levels still hold names when the walk goes down.
bool MakeChain(const std::string& top, int depth, const std::string& folder,
               int files) {
  BPrivate::UniqueFd dir(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int i = 0; i < depth && dir.IsValid(); ++i) {
    for (int f = 0; f < files; ++f) {
      std::string name = "file-" + std::to_string(f);
      BPrivate::UniqueFd file(::openat(dir.Get(), name.c_str(),
                                       O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
      if (!file.IsValid()) return false;
    }
    if (::mkdirat(dir.Get(), folder.c_str(), 0755) != 0) return false;
    dir.Reset(::openat(dir.Get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  return dir.IsValid();
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// Goes down through every folder, noting the heap in use at the bottom.
void Descend(BEntry* entry, size_t* atBottom) {
  BDirectory directory(entry);
  BEntry child;
  bool leaf = true;
  while (directory.GetNextEntry(&child) == B_OK) {
    if (!child.IsDirectory()) continue;
    leaf = false;
    Descend(&child, atBottom);
  }
  if (leaf) *atBottom = HeapInUse();
}

}  // namespace

TEST(LevelMemoryTest, AnOpenLevelHoldsLittleWhateverTheNames) {
  if (!kHeapIsCounted) GTEST_SKIP() << "needs malloc's own statistics";
  struct Case {
    const char* folder;
    int files;
  };
  const Case cases[] = {
      {"d", 0},
      {"level", 0},
      {"longer_folder_name_here", 0},
      {"level", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " beside " + std::to_string(c.files) +
                 " files");
    TempTree tmp;
    ASSERT_TRUE(MakeChain(tmp.Path(), kDepth, c.folder, c.files));
    BEntry top = EntryFor(tmp / c.folder);
    ASSERT_EQ(top.InitCheck(), B_OK);
    const size_t before = HeapInUse();
    size_t atBottom = 0;
    Descend(&top, &atBottom);
    ASSERT_GT(atBottom, 0u);
    const size_t perLevel = (atBottom - before) / kDepth;
    // The shared folder handle and the few names left: well under a read
    // buffer per level.
    EXPECT_LT(perLevel, 512u);
  }
}
