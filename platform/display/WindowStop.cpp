#include "display/WindowStop.h"

#include "kernel/FatalSignals.h"

#include <csignal>

namespace BPrivate {

bool StopFromWindow() { return FatalSignals::StopAsIf(SIGINT); }

bool CanStopFromWindow() { return FatalSignals::CanStopAsIf(SIGINT); }

}  // namespace BPrivate
