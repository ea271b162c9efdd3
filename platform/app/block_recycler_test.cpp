#include "app/BlockRecycler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

using Recycler = BPrivate::BlockRecycler<48>;

}  // namespace

// What one thread frees comes back to the thread that makes blocks, the
// way a window frees the messages the removal made, and a block comes
// back whole: nothing of the recycler's own is left where it is used.
TEST(BlockRecycler, BlocksFreedOnAnotherThreadAreMadeAgain) {
  if (!BPrivate::kRecycleBlocks) GTEST_SKIP() << "blocks go to the heap here";
  constexpr int kBlocks = 200;
  std::vector<void*> made;
  for (int i = 0; i < kBlocks; ++i) {
    void* block = Recycler::Take();
    std::memset(block, 0xA5, 48);
    made.push_back(block);
  }
  std::thread freer([&] {
    for (void* block : made) Recycler::Give(block);
  });
  freer.join();  // its remaining blocks are handed over as it ends

  std::set<void*> before(made.begin(), made.end());
  int reused = 0;
  std::vector<void*> again;
  for (int i = 0; i < kBlocks; ++i) {
    void* block = Recycler::Take();
    reused += before.count(block) != 0;
    std::memset(block, 0x5A, 48);
    again.push_back(block);
  }
  EXPECT_EQ(reused, kBlocks);
  EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(),
            static_cast<size_t>(kBlocks))
      << "no block is given out twice";
  for (void* block : again) Recycler::Give(block);
}

// Several threads make and free blocks at once, taking back what the
// others freed: no block is ever held by two of them (the pattern each
// wrote stays), which the thread sanitizer build also checks for races.
TEST(BlockRecycler, ThreadsThatMakeAndFreeAtOnceNeverShareABlock) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::vector<void*>> handed(kThreads);
  std::vector<std::thread> threads;
  std::atomic<int> damaged{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<void*> mine;
      for (int round = 0; round < kRounds; ++round) {
        void* block = Recycler::Take();
        std::memset(block, t + 1, 48);
        mine.push_back(block);
        if (mine.size() == 40) {
          for (void* held : mine) {
            const auto* bytes = static_cast<const unsigned char*>(held);
            for (int i = 0; i < 48; ++i) damaged += bytes[i] != t + 1;
            Recycler::Give(held);
          }
          mine.clear();
        }
      }
      for (void* held : mine) Recycler::Give(held);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(damaged.load(), 0);
}
