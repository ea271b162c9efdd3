// The concrete displays, for the selection in TheDisplay().
#pragma once

#include "display/Display.h"

#include <memory>
#include <string>

namespace BPrivate {

// Each returns null and sets `error` to one line when it cannot open.
std::unique_ptr<Display> OpenX11Display(std::string* error);
std::unique_ptr<Display> OpenTerminalDisplay(std::string* error);
std::unique_ptr<Display> MakeNoneDisplay();

}  // namespace BPrivate
