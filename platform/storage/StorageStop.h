// StorageStop: the switch that ends the storage kit's removals, set
// from a signal handler (StopSignals.h) and read by every removal and
// folder read. Once set it stays so for the life of the process.
#pragma once

namespace BPrivate {

// Async-signal-safe. `signal` is what the host is told stopped it.
void StopStorage(int signal);
bool StorageStopped();
int StorageStopSignal();  // 0 while not stopped

}  // namespace BPrivate
