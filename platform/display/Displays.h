// The concrete displays, for the selection in TheDisplay().
#pragma once

#include "interface/Display.h"

#include <memory>
#include <string>

namespace BPrivate {

// Each returns null and sets `error` to one line when it cannot open,
// and `fault` to whether that is a fault (a server that does not answer,
// threads, memory or descriptors used up) rather than the display's mere
// absence here (no X server, no terminal): a fault is worth saying even
// where nobody asked for that display by name.
std::unique_ptr<Display> OpenX11Display(std::string* error,
                                        bool* fault = nullptr);
std::unique_ptr<Display> OpenTerminalDisplay(std::string* error,
                                             bool* fault = nullptr);
std::unique_ptr<Display> MakeNoneDisplay();

// What the displays' lines on standard error start with: the program's
// name as the C library keeps it (program_invocation_short_name), which a
// host may set to the name it runs under, then ": ".
std::string ErrorPrefix();

}  // namespace BPrivate
