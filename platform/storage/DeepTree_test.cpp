// A tree far deeper than PATH_MAX allows to name, walked and removed by
// plain recursion through the kit: one descriptor per level, no path.
#include <Directory.h>
#include <Entry.h>

#include "FileLimit.h"
#include "KitEntries.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <climits>
#include <string>
#include <vector>

using qdtest::EntryFor;
using qdtest::Lexists;
using qdtest::TempTree;

namespace {

constexpr int kDepth = 10000;
// 256 MiB over 10000 levels leaves about 26 KB of stack for each level of recursion.
constexpr size_t kStack = size_t{256} << 20;

struct Walk {
  BEntry* top = nullptr;
  int count = 0;
  std::vector<std::string> visited;
};

void* CountAndRemove(void* data) {
  Walk* walk = static_cast<Walk*>(data);
  // Counting goes first, as the second walk leaves nothing to count.
  qdtest::CountTree(walk->top, &walk->count);
  qdtest::RemoveTree(walk->top, &walk->visited);
  return nullptr;
}

}  // namespace

TEST(DeepTreeTest, WalksAndRemovesTenThousandLevels) {
  qdtest::FileLimit raised = qdtest::FileLimit::Raised();
  ASSERT_TRUE(raised.Ok());
  const rlim_t limit = raised.Current();
  // The extra 100 leaves room for descriptors the process holds besides one per level.
  if (limit != RLIM_INFINITY && limit < kDepth + 100)
    GTEST_SKIP() << "the open-file limit (" << limit
                 << ") is below one descriptor per level";

  TempTree tmp;
  tmp.Deep("d", kDepth, "bottom");
  // A level adds at least a slash and one character, so the path takes 20000 bytes or more,
  // against 4096 on Linux.
  static_assert(kDepth * 2 > PATH_MAX, "the bottom must be beyond PATH_MAX");

  BEntry top = EntryFor(tmp / "d");
  ASSERT_EQ(top.InitCheck(), B_OK);
  Walk walk;
  walk.top = &top;
  pthread_attr_t attr;
  ASSERT_EQ(::pthread_attr_init(&attr), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&attr, kStack), 0);
  pthread_t thread;
  ASSERT_EQ(::pthread_create(&thread, &attr, CountAndRemove, &walk), 0);
  ::pthread_attr_destroy(&attr);
  // The thread works on walk and top, which live in this frame, so it must end before they are
  // read.
  ASSERT_EQ(::pthread_join(thread, nullptr), 0);

  EXPECT_EQ(walk.count, kDepth + 1);
  ASSERT_EQ(walk.visited.size(), static_cast<size_t>(kDepth + 1));
  // The deepest entry comes last, so names are recorded on the way down.
  EXPECT_EQ(walk.visited.back(), "bottom");
  EXPECT_FALSE(Lexists(tmp / "d"));
}
