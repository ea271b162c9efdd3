// The alert icons, drawn with shapes on a grid of 32 units scaled to the
// box they are given, so that no image files are needed:
// info (an "i" in a blue disc), idea (a bulb), warning (a "!" in a
// yellow triangle) and stop (a hand on a red octagon).
#pragma once

#include "display/x11/PixelRect.h"
#include "display/x11/X11Painter.h"

#include <Alert.h>

namespace BPrivate {

void PaintAlertIcon(X11Painter& painter, alert_type type,
                    const PixelRect& box);

}  // namespace BPrivate
