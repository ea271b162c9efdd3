// Right-to-left runs put into the order they are seen in. Xft draws
// glyphs left to right in the order given, so a name in Arabic or
// Hebrew inside a left-to-right line would read backwards. This is the
// simple case of the bidirectional algorithm, enough for names in a
// left-to-right line: each run of right-to-left characters (with the
// spaces and punctuation between two of them) is reversed, character by
// character, so marks stay after their base; everything else keeps its
// order. Letters are not shaped: Xft cannot join them.
#pragma once

#include <string>
#include <string_view>

namespace BPrivate {

// `safe` (see support/SafeText.h) in the order to draw it in.
std::string VisualOrder(std::string_view safe);

}  // namespace BPrivate
