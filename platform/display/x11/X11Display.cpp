// The X11 display: real top-level windows drawn with Xlib and Xft.
#include "display/Displays.h"

namespace BPrivate {

std::unique_ptr<Display> OpenX11Display(std::string* error) {
  if (error != nullptr) *error = "the X11 display is not built yet";
  return nullptr;
}

}  // namespace BPrivate
