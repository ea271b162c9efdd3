// The kit's side of its host hook (StorageObserver.h).
#pragma once

#include "storage/StorageObserver.h"

namespace BPrivate {

// Hands `event` to the installed observer, if any. Keeps errno as it
// was, so a caller may still return the failure it reports.
void TellObserver(const StorageEvent& event);

}  // namespace BPrivate
