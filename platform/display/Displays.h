// The concrete displays, for the selection in TheDisplay().
#pragma once

#include "interface/Display.h"

#include <memory>
#include <string>

namespace BPrivate {

// Each returns null and sets `error` to one line when it cannot open.
std::unique_ptr<Display> OpenX11Display(std::string* error);
std::unique_ptr<Display> OpenTerminalDisplay(std::string* error);
std::unique_ptr<Display> MakeNoneDisplay();

// What the displays' lines on standard error start with: the program's
// name as the C library keeps it (program_invocation_short_name), which a
// host may set to the name it runs under, then ": ".
std::string ErrorPrefix();

}  // namespace BPrivate
