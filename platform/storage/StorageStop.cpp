#include "storage/StorageStop.h"

#include "kernel/FatalSignals.h"

#include <StopSignals.h>

#include <atomic>

namespace BPrivate {
namespace {

// Lock-free, so a handler may store it; a relaxed load per removal is
// all a walk pays.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void StopStorage(int signal) {
  gStopSignal.store(signal, std::memory_order_relaxed);
}

bool StorageStopped() {
  return gStopSignal.load(std::memory_order_relaxed) != 0;
}

int StorageStopSignal() { return gStopSignal.load(std::memory_order_relaxed); }

}  // namespace BPrivate

void stop_storage_on_signals(std::initializer_list<int> signals) {
  BPrivate::FatalSignals::StopOn(signals, BPrivate::StopStorage);
}

int storage_stop_signal() { return BPrivate::StorageStopSignal(); }
