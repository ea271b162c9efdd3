// Where an alert's parts go: the icon strip, the wrapped text and the
// buttons at the bottom right, the last (default) one marked; for a
// language written right to left, all of it mirrored (the strip at the
// right, the text aligned right, the default button leftmost). Pure
// geometry over a text measure, so it is the same whatever draws it.
#pragma once

#include "interface/Display.h"
#include "display/TextWrap.h"
#include "display/x11/PixelRect.h"

#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

struct AlertLayout {
  int width = 0;
  int height = 0;
  PixelRect strip;  // the darker band at the left; empty for no icon
  PixelRect icon;
  int textLeft = 0;
  int textRight = 0;  // where right-to-left lines end
  bool rightToLeft = false;
  int textTop = 0;
  int lineHeight = 0;
  std::vector<std::string> lines;
  std::vector<PixelRect> buttons;  // in the alert's order
};

// Text width of an alert of the usual width, in the layer's units.
constexpr int kAlertTextWidth = 310;
// The default button's outer frame, outside its rectangle, in units.
constexpr int kDefaultRing = 3;

// In pixels, with `scale` pixels to the layer's unit; `measure` and
// `lineHeight` are in pixels already; a word wider than a line is cut
// at `cuts`.
AlertLayout LayOutAlert(const AlertModel& alert, const TextMeasure& measure,
                        int lineHeight, double scale = 1,
                        const TextCuts& cuts = CharacterCuts);

}  // namespace BPrivate
