// Signals that stop the storage kit's work instead of ending the
// process, for a host whose user may interrupt a long removal and must
// still be told what stayed. An extension of this layer: the kits it
// stands in for have no such calls.
#pragma once

#include <initializer_list>

// From this call on, the first of `signals` to come stops the storage
// kit's work: BEntry::Remove removes nothing more and BDirectory's
// iteration ends (both B_CANCELED), so a walk winds up at once and what
// it had not reached stays. A second such signal ends the process as
// the signal would, and so does one that comes while an alert waits for
// its answer (nothing is under way then that could be stopped). Either
// way the display gives the terminal back first.
void stop_storage_on_signals(std::initializer_list<int> signals);

// The signal that stopped the storage kit's work; 0 while none has.
int storage_stop_signal();
