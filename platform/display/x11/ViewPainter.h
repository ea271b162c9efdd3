// Draws a window's views as the platform shows them: each in model
// order, clipped to its parent, plain views in their view colour, labels
// in the plain font (shortened with an ellipsis where the label ends),
// status bars as a sunken frame filling with the bar colour. View frames
// are in the layer's units, drawn at the painter's scale.
#pragma once

#include "display/x11/PixelRect.h"
#include "display/x11/X11Painter.h"

#include "interface/WindowModel.h"

#include <vector>

namespace BPrivate {

void PaintViews(X11Painter& painter, const std::vector<ViewState>& views,
                const PixelRect& bounds);

// How much of a bar `width` pixels wide is filled: none at zero or
// below, all at the maximum or beyond.
int FilledWidth(float value, float maxValue, int width);

}  // namespace BPrivate
