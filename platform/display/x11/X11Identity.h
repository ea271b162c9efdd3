// What tells the X11 display's windows apart to window managers, task
// bars and window rules: the class (WM_CLASS) named after the
// application, or after the process when there is none; the process and
// the machine it runs on (_NET_WM_PID, WM_CLIENT_MACHINE); and an icon
// (_NET_WM_ICON). Display thread only.
#pragma once

#include "display/x11/X11Context.h"

#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

struct WindowClass {
  std::string name;       // instance: lower case
  std::string className;  // class: capitalized
  bool operator==(const WindowClass&) const = default;
};

// The class for an application `signature` (its last part, after the
// MIME type's slash and any vendor prefix before the last dot), else for
// `program`, the process's name. Only letters, digits, '-' and '_' are
// kept.
WindowClass ClassFor(std::string_view signature, std::string_view program);

// The icon as _NET_WM_ICON holds it: for each size, width, height, then
// the pixels as ARGB, row by row.
std::vector<unsigned long> IconData();

// Sets all of the above on `window`.
void SetIdentity(X11Context& context, Window window);

}  // namespace BPrivate
