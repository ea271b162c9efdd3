// The kit's side of its host hook (host/StorageObserver.h).
#pragma once

#include "host/StorageObserver.h"

namespace BPrivate {

// Hands `event` to the installed observer, if any. Keeps errno as it
// was, so a caller may still return the failure it reports.
void TellObserver(const StorageEvent& event);

}  // namespace BPrivate
