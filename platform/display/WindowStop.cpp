#include "display/WindowStop.h"

#include "kernel/FatalSignals.h"

#include <atomic>
#include <csignal>

namespace BPrivate {
namespace {

std::atomic<bool> gFromWindow{false};

}  // namespace

// Set before the stop, so the thread that tells the outcome, woken by the
// stop, never reads it unset; taken back when a signal came first.
bool StopFromWindow() {
  gFromWindow.store(true);
  if (FatalSignals::StopAsIf(SIGINT)) return true;
  gFromWindow.store(false);
  return false;
}

bool CanStopFromWindow() { return FatalSignals::CanStopAsIf(SIGINT); }

bool StoppedFromWindow() { return gFromWindow.load(); }

}  // namespace BPrivate
