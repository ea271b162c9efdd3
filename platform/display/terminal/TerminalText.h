// Text for the terminal: text from outside (file names, titles) is made
// harmless before it reaches the tty, and measured in display columns.
//
// Sanitize replaces invalid UTF-8, the C0 controls, DEL, the C1 controls
// and the bidirectional overrides with U+FFFD, so no name can send an
// escape sequence or reorder what the user reads. The other functions
// take text that went through Sanitize.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

std::string Sanitize(std::string_view text);

// Columns taken by one code point: 0 for combining marks, 2 for wide
// (East Asian, emoji) characters, else 1.
int CodePointColumns(char32_t c);
int Columns(std::string_view safe);

// At most `columns` columns of `safe`, never splitting a character.
std::string Clip(std::string_view safe, int columns);
// Exactly `columns` columns: clipped, then padded with spaces.
std::string Fit(std::string_view safe, int columns);

// Sanitizes and word-wraps `text` to lines of at most `columns` columns;
// a newline in `text` starts a new line, a word too long is cut.
std::vector<std::string> Wrap(std::string_view text, int columns);

}  // namespace BPrivate
