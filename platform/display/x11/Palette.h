// The colours the X11 display draws controls with, shared by windows'
// views and alerts so that both look like one desktop's. Colours that
// mean one thing only (an icon's red, the alert's strip) stay with what
// draws them.
#pragma once

#include <GraphicsDefs.h>

namespace BPrivate {

constexpr rgb_color kBlack{0, 0, 0, 255};
constexpr rgb_color kWhite{255, 255, 255, 255};
// Where no view covers a window, and an alert's background.
constexpr rgb_color kPanelColor{216, 216, 216, 255};
// Bevels: the lit edge (also a button's face), the shadowed edge, and
// the dark line of a sunken frame or a button's outline.
constexpr rgb_color kLight{232, 232, 232, 255};
constexpr rgb_color kShadow{152, 152, 152, 255};
constexpr rgb_color kDarkShadow{96, 96, 96, 255};

}  // namespace BPrivate
