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
// The X11 display is loaded from libbe-x11.so beside libbe the first
// time it is opened (X11Module.cpp).
std::unique_ptr<Display> OpenX11Display(std::string* error,
                                        bool* fault = nullptr);
std::unique_ptr<Display> OpenTerminalDisplay(std::string* error,
                                             bool* fault = nullptr);
std::unique_ptr<Display> MakeNoneDisplay();

// What the displays' lines on standard error start with: the program's
// name (support/ProgramName.h), then ": ".
std::string ErrorPrefix();

// The X11 module's one entry, looked up by this name: OpenX11Display's
// work, the display released to the caller.
inline constexpr char kX11ModuleEntry[] = "be_open_x11_display";
extern "C" Display* be_open_x11_display(std::string* error, bool* fault);

}  // namespace BPrivate
