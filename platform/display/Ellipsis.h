// Shortening one line of text to a width with an ellipsis, for every
// display, in the same width measure the wrapping uses (TextWrap.h).
#pragma once

#include "display/TextWrap.h"

#include <string>
#include <string_view>

namespace BPrivate {

// The ellipsis put where a shortened text ends.
inline constexpr std::string_view kEllipsis = "\u2026";

// `safe` (see support/SafeText.h) when it is at most `width` wide; else its
// longest start that fits with kEllipsis after it, cut only at `cuts`
// and without the spaces it would end in. Empty when not even the
// ellipsis fits.
std::string Ellipsize(std::string_view safe, int width,
                      const TextMeasure& measure,
                      const TextCuts& cuts = CharacterCuts);

}  // namespace BPrivate
