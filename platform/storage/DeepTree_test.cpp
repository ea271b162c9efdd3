// A tree far deeper than PATH_MAX allows to name, walked and removed by
// plain recursion through the kit: one descriptor per level, no path.
#include <Directory.h>
#include <Entry.h>

#include "storage/TestTree.h"
#include "support/UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <climits>
#include <string>
#include <vector>

using storage_test::EntryFor;
using storage_test::Lexists;
using storage_test::TempDir;

namespace {

constexpr int kDepth = 10000;
constexpr size_t kStack = size_t{256} << 20;

// Makes `depth` nested folders "d" below `top`, a file at the bottom.
bool MakeChain(const std::string& top, int depth) {
  BPrivate::UniqueFd dir(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (int i = 0; i < depth && dir.IsValid(); ++i) {
    if (::mkdirat(dir.Get(), "d", 0755) != 0) return false;
    dir.Reset(::openat(dir.Get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  if (!dir.IsValid()) return false;
  BPrivate::UniqueFd file(::openat(dir.Get(), "bottom", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  return file.IsValid();
}

struct Walk {
  BEntry* top = nullptr;
  int count = 0;
  std::vector<std::string> visited;
};

void* CountAndRemove(void* data) {
  Walk* walk = static_cast<Walk*>(data);
  storage_test::CountTree(walk->top, &walk->count);
  storage_test::RemoveTree(walk->top, &walk->visited);
  return nullptr;
}

// Raises the soft open-file limit to the hard one for its scope only,
// so the other tests of the binary run under the limit they were given.
class RaisedFileLimit {
 public:
  RaisedFileLimit() {
    if (::getrlimit(RLIMIT_NOFILE, &fSaved) != 0) return;
    fRaised = fSaved;
    fRaised.rlim_cur = fSaved.rlim_max;
    fOk = ::setrlimit(RLIMIT_NOFILE, &fRaised) == 0;
  }
  ~RaisedFileLimit() {
    if (fOk) ::setrlimit(RLIMIT_NOFILE, &fSaved);
  }
  RaisedFileLimit(const RaisedFileLimit&) = delete;
  RaisedFileLimit& operator=(const RaisedFileLimit&) = delete;

  bool Ok() const { return fOk; }
  rlim_t Current() const { return fRaised.rlim_cur; }

 private:
  struct rlimit fSaved {};
  struct rlimit fRaised {};
  bool fOk = false;
};

}  // namespace

TEST(DeepTreeTest, WalksAndRemovesTenThousandLevels) {
  RaisedFileLimit raised;
  ASSERT_TRUE(raised.Ok());
  const rlim_t limit = raised.Current();
  if (limit != RLIM_INFINITY && limit < kDepth + 100)
    GTEST_SKIP() << "the open-file limit (" << limit
                 << ") is below one descriptor per level";

  TempDir tmp;
  ASSERT_TRUE(MakeChain(tmp.Path(), kDepth));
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
  ASSERT_EQ(::pthread_join(thread, nullptr), 0);

  EXPECT_EQ(walk.count, kDepth + 1);
  ASSERT_EQ(walk.visited.size(), static_cast<size_t>(kDepth + 1));
  EXPECT_EQ(walk.visited.back(), "bottom");
  EXPECT_FALSE(Lexists(tmp / "d"));
}
