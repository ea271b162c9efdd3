#include "storage/FolderRelease.h"

#include "kernel/FatalSignals.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>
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
  bool Take(int fd, const ReleasedFrom& parent) {
    std::lock_guard<std::mutex> hold(fLock);
    if (!Started() || fCloses.size() >= kMostWaiting) return false;
    fCloses.push_back({fd, parent.device, parent.node, false});
    fCount.store(fCloses.size(), std::memory_order_relaxed);
    ++fUntaken;
    if (fUntaken > 1 && fIdle > 0) fWork.notify_one();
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
      // The newest close is left for the walk, which takes it back at
      // once when the folder's parent goes next (a chain of folders).
      auto next = fCloses.end();
      for (auto it = fCloses.begin(); fUntaken > 1 && it != fCloses.end(); ++it) {
        if (!it->taken) {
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

void ReleaseFolder(int fd, const ReleasedFrom& parent) {
  if (fd < 0) return;
  struct stat st;
  // Only a removed folder's close may wait for the disk.
  if (parent.known && ::fstat(fd, &st) == 0 && st.st_nlink == 0 &&
      TheReleaser().Take(fd, parent))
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
