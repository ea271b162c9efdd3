// The storage kit's walk over a wide tree (100,000 files in 1,000 folders)
// and down a deep chain, against plain readdir recursions measured in the
// same run, with and without one message per entry posted to a looper
// (as the add-on's removal does). Prints ratios at the end; the walks
// only read, so one tree serves every run.
#include <Directory.h>
#include <Entry.h>
#include <Looper.h>
#include <Message.h>

#include "KitEntries.h"

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// With the top folder itself, PathWalk and FdWalk count 1 + 1,000 + 100,000 = 101,001 entries here
// when every file and folder could be made.
constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;
// Each level adds "/d", so 1,500 levels put 3,000 bytes after the top's own path, below Linux's
// 4,096.
constexpr int kChainDepth = 1500;  // keeps the peer's paths under PATH_MAX

// One temporary folder holding "wide" and "deep", made on first use and
// removed at exit.
class Trees {
 public:
  static Trees& Get() {
    // Built once, by the first call, and destroyed when the program exits normally. main makes
    // that call before any benchmark runs, so making the files is never timed.
    static Trees trees;
    return trees;
  }
  const std::string& Wide() const { return fWide; }
  const std::string& Deep() const { return fDeep; }

 private:
  Trees() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/walk_bench.XXXXXX";
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer, and the terminator
    // has to be added because the string's range leaves it out.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) std::abort();
    fRoot = buffer.data();
    fWide = fRoot + "/wide";
    fDeep = fRoot + "/deep";
    ::mkdir(fWide.c_str(), 0755);
    for (int d = 0; d < kFolders; ++d) {
      std::string folder = fWide + "/folder" + std::to_string(d);
      ::mkdir(folder.c_str(), 0755);
      for (int f = 0; f < kFilesPerFolder; ++f) {
        std::string file = folder + "/file" + std::to_string(f);
        // The files stay empty, since the walks read names and kinds but no contents.
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) ::close(fd);
      }
    }
    std::string level = fDeep;
    // The step appends "/d" after each mkdir, so the first pass makes "deep" itself and the next
    // 1,500 each make a child of a folder that already exists.
    for (int i = 0; i <= kChainDepth; ++i, level += "/d")
      ::mkdir(level.c_str(), 0755);
  }
  ~Trees() {
    // The overload taking an error code reports a failed removal through it; an exception leaving
    // a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(fRoot, ignored);
  }

  std::string fRoot, fWide, fDeep;
};

// Counts messages on its own thread; Sync() waits until it has handled
// everything posted before.
class CountingLooper : public BLooper {
 public:
  CountingLooper() : BLooper("walk counter") {}
  void MessageReceived(BMessage* message) override {
    // The looper handles its queue in order on one thread, so when this message arrives the
    // entries posted before it have been counted.
    if (message->what == 'sync') {
      std::lock_guard<std::mutex> hold(fMutex);
      fSynced = true;
      fCondition.notify_one();
      return;
    }
    ++fHandled;
  }
  void Sync() {
    PostMessage('sync');
    std::unique_lock<std::mutex> hold(fMutex);
    // The flag covers the case where the looper handles 'sync' before this thread starts waiting:
    // the notification is then missed, but the predicate is already true.
    fCondition.wait(hold, [this] { return fSynced; });
    // Cleared under the lock for the next iteration; left true, the next Sync() would return at
    // once.
    fSynced = false;
  }

 private:
  std::mutex fMutex;
  std::condition_variable fCondition;
  bool fSynced = false;
  long fHandled = 0;  // only on the looper's thread
};

void Post(BLooper* looper, const char* name) {
  BMessage* message = new BMessage('udte');
  message->AddString("filename", name);
  looper->PostMessage(message);
}

// The kit's walk, as the add-on counts and removes (without removing).
void KitWalk(BEntry* entry, long* count, BLooper* looper) {
  auto met = [looper](BEntry& e) {
    // Without a looper this returns before fetching the name, so the plain walk carries no posting
    // cost.
    if (!looper) return;
    char name[B_FILE_NAME_LENGTH];
    e.GetName(name);
    Post(looper, name);
  };
  auto done = [count](BEntry&) { ++*count; };
  qdtest::WalkTree(entry, met, done);
}

// Peer: opendir by path, d_type for the kind, a path string per level.
void PathWalk(const std::string& path, const char* name, unsigned char type,
              long* count, BLooper* looper) {
  // An entry is posted before its contents and counted after them, so a folder's count comes last,
  // in the order a removal would need.
  if (looper) Post(looper, name);
  if (type == DT_DIR) {
    if (DIR* dir = ::opendir(path.c_str())) {
      while (const struct dirent* e = ::readdir(dir)) {
        // Without this test "." would send the recursion into the same folder again. Names such as
        // ".git" or "..x" still pass, because the byte after the dots is not the terminator.
        if (e->d_name[0] == '.' &&
            (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0')))
          continue;
        // The name stays valid during the recursion because each level reads its own stream, and
        // only a further readdir on this one may overwrite it.
        PathWalk(path + "/" + e->d_name, e->d_name, e->d_type, count, looper);
      }
      ::closedir(dir);
    }
  }
  ++*count;
}

// Peer: the same over descriptors (openat + fdopendir), no kit objects.
void FdWalk(int parent, const char* name, unsigned char type, long* count) {
  if (type == DT_DIR) {
    int fd = ::openat(parent, name, O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC);
    // On success the stream owns fd and closedir closes it; the explicit close below is for a
    // descriptor that fdopendir did not take.
    if (DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr) {
      while (const struct dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.' &&
            (e->d_name[1] == '\0' || (e->d_name[1] == '.' && e->d_name[2] == '\0')))
          continue;
        // The child is opened relative to this stream's descriptor, so the stream must stay open
        // until the recursion returns.
        FdWalk(::dirfd(dir), e->d_name, e->d_type, count);
      }
      ::closedir(dir);
    } else if (fd >= 0) {
      ::close(fd);
    }
  }
  ++*count;
}

// `entries` is the count of a single walk, so ten iterations over 101,001 entries report 1,010,010
// items.
void Finish(benchmark::State& state, long entries) {
  state.counters["entries"] = static_cast<double>(entries);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * entries);
}

BEntry EntryFor(const std::string& path) {
  entry_ref ref;
  BEntry entry;
  if (get_ref_for_path(path.c_str(), &ref) == B_OK) entry.SetTo(&ref);
  return entry;
}

void BM_KitWalk(benchmark::State& state, const std::string& top) {
  BEntry entry = EntryFor(top);
  long count = 0;
  for (auto _ : state) {
    // Reset in each iteration, so that Finish gets one walk's count and not the sum of them all.
    count = 0;
    KitWalk(&entry, &count, nullptr);
  }
  Finish(state, count);
}

void BM_PathWalk(benchmark::State& state, const std::string& top) {
  long count = 0;
  for (auto _ : state) {
    count = 0;
    PathWalk(top, "top", DT_DIR, &count, nullptr);
  }
  Finish(state, count);
}

void BM_FdWalk(benchmark::State& state, const std::string& top) {
  long count = 0;
  for (auto _ : state) {
    count = 0;
    // AT_FDCWD makes this first openat behave like a plain open of the top path; deeper calls pass
    // a real folder descriptor and a bare name.
    FdWalk(AT_FDCWD, top.c_str(), DT_DIR, &count);
  }
  Finish(state, count);
}

void BM_KitWalkPosting(benchmark::State& state) {
  // Made with new because Quit() deletes the looper; one on the stack could not end that way.
  CountingLooper* looper = new CountingLooper;
  looper->Run();
  BEntry entry = EntryFor(Trees::Get().Wide());
  long count = 0;
  for (auto _ : state) {
    count = 0;
    KitWalk(&entry, &count, looper);
    // Inside the timed loop, so an iteration also pays for handling its messages and no backlog
    // runs into the next.
    looper->Sync();
  }
  Finish(state, count);
  // Quit() must be called with the looper locked, and the pointer is dead once it returns.
  looper->Lock();
  looper->Quit();
}

void BM_PathWalkPosting(benchmark::State& state) {
  CountingLooper* looper = new CountingLooper;
  looper->Run();
  long count = 0;
  for (auto _ : state) {
    count = 0;
    PathWalk(Trees::Get().Wide(), "wide", DT_DIR, &count, looper);
    looper->Sync();
  }
  Finish(state, count);
  looper->Lock();
  looper->Quit();
}

// Remembers each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so a saved report reads plainly.
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // UseRealTime adds a suffix to the name, so "WideKit/real_time" is stored as "WideKit", the
      // key PrintRatio looks up.
      std::string name = run.benchmark_name();
      fTimes[name.substr(0, name.find('/'))] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio(const char* what, const char* a, const char* b) const {
    auto x = fTimes.find(a), y = fTimes.find(b);
    // A benchmark left out by a command-line filter has no time, so its ratios are skipped without
    // a message; the last test avoids dividing by zero.
    if (x == fTimes.end() || y == fTimes.end() || y->second <= 0) return;
    std::printf("  %-52s %6.2f\n", what, x->second / y->second);
  }

 private:
  std::map<std::string, double> fTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Trees::Get();
  const std::string wide = Trees::Get().Wide(), deep = Trees::Get().Deep();
  // Wall-clock time is needed because the posting runs do part of their work on the looper's
  // thread, which the main thread's CPU time would miss.
  benchmark::RegisterBenchmark("WideKit", BM_KitWalk, wide)->UseRealTime();
  benchmark::RegisterBenchmark("WideOpendirPaths", BM_PathWalk, wide)->UseRealTime();
  benchmark::RegisterBenchmark("WideOpenatFds", BM_FdWalk, wide)->UseRealTime();
  benchmark::RegisterBenchmark("WideKitPosting", BM_KitWalkPosting)->UseRealTime();
  benchmark::RegisterBenchmark("WideOpendirPathsPosting", BM_PathWalkPosting)->UseRealTime();
  benchmark::RegisterBenchmark("DeepKit", BM_KitWalk, deep)->UseRealTime();
  benchmark::RegisterBenchmark("DeepOpendirPaths", BM_PathWalk, deep)->UseRealTime();
  benchmark::RegisterBenchmark("DeepOpenatFds", BM_FdWalk, deep)->UseRealTime();

  RatioReporter reporter;
  // This fills the reporter's times, so the ratios can only be printed after it. Times of 30 and
  // 20 would print as 1.50.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios of real time (lower is faster for the first):\n");
  reporter.PrintRatio("wide: kit / opendir by path", "WideKit", "WideOpendirPaths");
  reporter.PrintRatio("wide: kit / openat descriptors", "WideKit", "WideOpenatFds");
  reporter.PrintRatio("wide, posting: kit / opendir by path", "WideKitPosting",
                      "WideOpendirPathsPosting");
  reporter.PrintRatio("wide: kit posting / kit alone", "WideKitPosting", "WideKit");
  reporter.PrintRatio("deep chain: kit / opendir by path", "DeepKit", "DeepOpendirPaths");
  reporter.PrintRatio("deep chain: kit / openat descriptors", "DeepKit", "DeepOpenatFds");
  benchmark::Shutdown();
  return 0;
}
