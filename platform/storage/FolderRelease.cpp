#include "storage/FolderRelease.h"

#include "kernel/FatalSignals.h"
#include "support/UniqueFd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace BPrivate {
namespace {

std::atomic<HelperClose> sHelperClose{::close};

// Discards in flight at once; a virtual disk takes that many about as
// fast as one.
constexpr int kHelpers = 4;
// Closes left waiting before the next one is made in place: bounded
// descriptors and memory, however far the disk falls behind.
constexpr size_t kMostWaiting = 1024;

class Releaser {
 public:
  // False when the close is the caller's to make.
  // `file`: a removed file's, which no later removal takes back.
  bool Take(int fd, const ReleasedFrom& parent, bool file) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Started() || fCloses.size() >= kMostWaiting) return false;
    fCloses.push_back({fd, parent.device, parent.node, false, file});
    fCount.store(fCloses.size(), std::memory_order_relaxed);
    ++fUntaken;
    if ((file || fUntaken > 1) && fIdle > 0) fWork.notify_one();
    return true;
  }

  bool AnyWaiting() const { return fCount.load(std::memory_order_relaxed) > 0; }

  bool Reclaim() {
    std::unique_lock<std::mutex> hold(fLock);
    if (fCloses.empty()) return false;
    if (fUntaken == 0) {
      // All in a helper's hands: one of them is about to give one back.
      const size_t before = fCloses.size();
      fClosed.wait(hold, [&] { return fCloses.size() < before; });
      return true;
    }
    std::list<Close> mine;  // moved over, so nothing is allocated here
    for (auto it = fCloses.begin(); it != fCloses.end();) {
      auto at = it++;
      if (!at->taken) mine.splice(mine.end(), fCloses, at);
    }
    fUntaken = 0;
    fCount.store(fCloses.size(), std::memory_order_relaxed);
    hold.unlock();
    for (const Close& close : mine) ::close(close.fd);
    // A walk waiting in WaitFor sees its closes made.
    fClosed.notify_all();
    return true;
  }

  // Waits for the closes of folders opened in `device`, `node`; those
  // no helper has taken yet are made here, which is sooner.
  void WaitFor(dev_t device, ino_t node) {
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
      bool inFlight = false;
      for (auto it = fCloses.begin(); it != fCloses.end();) {
        if (it->device != device || it->node != node) {
          ++it;
        } else if (it->taken) {
          inFlight = true;
          ++it;
        } else {
          const int fd = it->fd;
          it = fCloses.erase(it);
          --fUntaken;
          fCount.store(fCloses.size(), std::memory_order_relaxed);
          hold.unlock();
          ::close(fd);
          hold.lock();
          it = fCloses.begin();  // the list may have changed meanwhile
          inFlight = false;
        }
      }
      if (!inFlight) return;
      fClosed.wait(hold);
    }
  }

 private:
  struct Close {
    int fd;
    dev_t device;
    ino_t node;
    bool taken;  // a helper is closing it
    bool file;
  };

  // With fLock held: starts the helpers the first time; false when none
  // could be started.
  bool Started() {
    if (fTried) return fRunning > 0;
    fTried = true;
    for (int i = 0; i < kHelpers; ++i) {
      try {
        std::thread(&Releaser::Help, this).detach();
        ++fRunning;
      } catch (const std::system_error&) {
        break;
      }
    }
    return fRunning > 0;
  }

  void Help() {
    FatalSignals::BlockStops();
    std::unique_lock<std::mutex> hold(fLock);
    for (;;) {
      // The newest folder's close is left for the walk, which takes it
      // back at once when the folder's parent goes next (a chain of
      // folders); a file's is made as soon as a helper is free.
      auto next = fCloses.end();
      for (auto it = fCloses.begin(); it != fCloses.end(); ++it) {
        if (!it->taken && (it->file || fUntaken > 1)) {
          next = it;
          break;
        }
      }
      if (next == fCloses.end()) {
        ++fIdle;
        fWork.wait(hold);
        --fIdle;
        continue;
      }
      next->taken = true;
      --fUntaken;
      const int fd = next->fd;
      hold.unlock();
      sHelperClose.load(std::memory_order_acquire)(fd);
      hold.lock();
      fCloses.erase(next);  // list iterators stay valid across others' changes
      fCount.store(fCloses.size(), std::memory_order_relaxed);
      fClosed.notify_all();
    }
  }

  std::mutex fLock;
  std::condition_variable fWork;
  std::condition_variable fClosed;
  std::list<Close> fCloses;  // waiting or being closed, oldest first
  std::atomic<size_t> fCount{0};  // fCloses.size(), read without the lock
  size_t fUntaken = 0;  // closes no helper has taken
  int fRunning = 0;
  int fIdle = 0;
  bool fTried = false;
};

Releaser& TheReleaser() {
  static Releaser* const releaser = new Releaser;  // its helpers never end
  return *releaser;
}

}  // namespace

bool MountLineDiscards(std::string_view line) {
  const size_t dash = line.find(" - ");
  if (dash == std::string_view::npos) return false;
  // After the dash: the type, the source, then the super options.
  const size_t source = line.find(' ', dash + 3);
  const size_t options =
      source == std::string_view::npos ? source : line.find(' ', source + 1);
  if (options == std::string_view::npos) return false;
  std::string_view rest = line.substr(options + 1);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    if (rest.substr(0, comma) == "discard") return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

namespace {

// Read with plain calls: iostreams would bring the C++ locale machinery
// into memory for one small file.
bool DeviceDiscards(dev_t device) {
  UniqueFd table(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
  if (!table.IsValid()) return false;
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(table.Get(), chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<size_t>(got));
  }
  // The third field of a line is the device's major:minor.
  char wanted[32];
  const int length = std::snprintf(wanted, sizeof wanted, " %u:%u ",
                                   ::major(device), ::minor(device));
  std::string_view rest(text);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    const size_t first = line.find(' ');
    const size_t second =
        first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second != std::string_view::npos &&
        line.substr(second, static_cast<size_t>(length)) == wanted)
      return MountLineDiscards(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

bool FreeingWaitsForDisk(dev_t device) {
  static std::mutex lock;
  static std::map<dev_t, bool> known;  // a handful of file systems at most
  std::lock_guard<std::mutex> hold(lock);
  auto [at, added] = known.try_emplace(device, false);
  if (added) at->second = DeviceDiscards(device);
  return at->second;
}

bool UnlinkFreeingAside(int dir, const char* name, const ReleasedFrom& folder,
                        bool* freesNothing) {
  // One look first: an empty file, a link or a name with other links
  // frees nothing that waits, and goes with a plain unlink.
  struct stat st;
  const bool nothing = !folder.known ||
                       ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                       !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_blocks == 0;
  if (freesNothing) *freesNothing = nothing;
  if (nothing) return ::unlinkat(dir, name, 0) == 0;
  // Held across the unlink: with it, the unlink only drops a name, and
  // the freeing waits for this descriptor's close.
  const int held = ::openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (held < 0) return ::unlinkat(dir, name, 0) == 0;
  if (::unlinkat(dir, name, 0) != 0) {
    const int error = errno;
    ::close(held);  // the name stays, and so does every block
    errno = error;
    return false;
  }
  // Gone now: whatever node `held` has (the name may have been given to
  // another since the look), it can lose its blocks only by a removal
  // that has happened.
  if (!TheReleaser().Take(held, folder, true)) ::close(held);
  return true;
}

void ReleaseFolder(int fd, const ReleasedFrom& parent) {
  if (fd < 0) return;
  struct stat st;
  // Only a removed folder's close may wait for the disk.
  if (parent.known && ::fstat(fd, &st) == 0 && st.st_nlink == 0 &&
      TheReleaser().Take(fd, parent, false))
    return;
  ::close(fd);
}

void WaitForReleasesIn(int dir, const char* name) {
  Releaser& releaser = TheReleaser();
  if (!releaser.AnyWaiting()) return;
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
    return;
  releaser.WaitFor(st.st_dev, st.st_ino);
}

bool ReclaimDescriptors() { return TheReleaser().Reclaim(); }

HelperClose SetHelperClose(HelperClose close) {
  return sHelperClose.exchange(close ? close : ::close, std::memory_order_acq_rel);
}

}  // namespace BPrivate
