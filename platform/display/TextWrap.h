// Word-wrapping for every display: the same breaks, whatever the width is
// counted in (pixels in a font, or terminal columns).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

// The width of a run of safe text, in the display's own unit.
using TextMeasure = std::function<int(std::string_view)>;

// Sanitizes `text` and breaks it into lines no wider than `width`: at its
// own line feeds, then between words (a run of spaces is one break), and
// inside a word that is wider than a line, never splitting a character.
std::vector<std::string> WrapText(std::string_view text, int width,
                                  const TextMeasure& measure);

}  // namespace BPrivate
