// Text from outside (file names, alert texts) made safe to draw: invalid
// UTF-8 and control characters become U+FFFD, so a name can neither
// stop the font renderer short nor smuggle in control codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace BPrivate {

std::string SanitizedUtf8(std::string_view text);

// Decodes the code point at `text[*pos]` and advances `*pos`. An invalid
// or truncated sequence yields U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view text, size_t* pos);

}  // namespace BPrivate
