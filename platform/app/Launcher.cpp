// The launcher a test installed in place of the roster's own table.
//
// Threading: InstalledLauncher reads the pointer alone, so a Launch on
// any thread takes no lock; SetLauncher keeps the owner beside it.
#include "app/Launcher.h"

#include <atomic>
#include <mutex>

namespace BPrivate {
namespace {

std::atomic<Launcher*> sLauncher{nullptr};
std::mutex sLauncherLock;
std::unique_ptr<Launcher> sLauncherOwned;

}  // namespace

Launcher* InstalledLauncher() {
  return sLauncher.load(std::memory_order_acquire);
}

std::unique_ptr<Launcher> SetLauncher(std::unique_ptr<Launcher> launcher) {
  std::lock_guard<std::mutex> hold(sLauncherLock);
  std::unique_ptr<Launcher> previous = std::move(sLauncherOwned);
  sLauncherOwned = std::move(launcher);
  sLauncher.store(sLauncherOwned.get(), std::memory_order_release);
  return previous;
}

}  // namespace BPrivate
