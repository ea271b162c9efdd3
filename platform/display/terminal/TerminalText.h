// Text for the terminal, measured in display columns. Text from outside
// goes through Sanitize (DisplayText.h) first; these functions take text
// that did.
#pragma once

#include "display/DisplayText.h"

#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

// Columns taken by one code point: 0 for combining marks, 2 for wide
// (East Asian, emoji) characters, else 1.
int CodePointColumns(char32_t c);
int Columns(std::string_view safe);

// At most `columns` columns of `safe`, never splitting a character.
std::string Clip(std::string_view safe, int columns);
// Exactly `columns` columns: clipped, then padded with spaces.
std::string Fit(std::string_view safe, int columns);

// WrapText (TextWrap.h) in columns: sanitizes `text` and wraps it to
// lines of at most `columns` columns.
std::vector<std::string> Wrap(std::string_view text, int columns);

}  // namespace BPrivate
