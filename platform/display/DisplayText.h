// Text from outside (file names, titles, alert texts) made safe to draw,
// for every display.
//
// Sanitize replaces invalid UTF-8, the C0 controls, DEL, the C1 controls
// and the bidirectional overrides with U+FFFD, and a tab with a space, so
// no name can stop a font renderer short, send an escape sequence to a
// terminal or reorder what the user reads.
#pragma once

#include <string>
#include <string_view>

namespace BPrivate {

std::string Sanitize(std::string_view text);

// How many bytes the UTF-8 sequence that `lead` begins takes: 1 for
// ASCII, 2 to 4 for a lead byte, 0 for a byte that begins none (a
// continuation byte, an overlong or out-of-range lead).
size_t SequenceLength(unsigned char lead);

// Decodes the code point at `text[*pos]` and advances `*pos`. A
// malformed, truncated, overlong, surrogate or out-of-range sequence
// yields U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view text, size_t* pos);

}  // namespace BPrivate
