// Where a window's views are drawn, in pixels. Frames are fixed in the
// layer's units, but the text in them is as wide as the font fontconfig
// found, which may be wider than the one the frames were made for. A
// caption before a name therefore stays whole: a label too narrow for
// its text grows to the right, to its text and a space, into the next
// label of its row, which gives the room up from its left and is the one
// shortened with an ellipsis. The last label of a row keeps its frame
// and shortens its own text. Pure geometry over a text measure, so it is
// the same whatever draws it.
#pragma once

#include "display/TextWrap.h"
#include "interface/WindowModel.h"
#include "display/x11/PixelRect.h"

#include <vector>

namespace BPrivate {

// One rectangle for each of `views`, at `scale` pixels to the unit;
// `measure` is in pixels.
std::vector<PixelRect> LayOutViewFrames(const std::vector<ViewState>& views,
                                        double scale,
                                        const TextMeasure& measure);

}  // namespace BPrivate
