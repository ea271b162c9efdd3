// Text for the terminal, measured in display columns (CharacterWidth.h).
// Text from outside goes through Sanitize (support/SafeText.h) first; these
// functions take text that did.
#pragma once

#include "display/CharacterWidth.h"
#include "support/SafeText.h"

#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

// At most `columns` columns of `safe`, never splitting a character.
std::string Clip(std::string_view safe, int columns);
// Exactly `columns` columns: clipped, then padded with spaces.
std::string Fit(std::string_view safe, int columns);
// Exactly `columns` columns: shortened with an ellipsis (Ellipsis.h),
// then padded with spaces.
std::string FitShortened(std::string_view safe, int columns);
// At most `columns` columns, shortened with an ellipsis when longer.
std::string Shortened(std::string_view safe, int columns);

// WrapText (TextWrap.h) in columns: sanitizes `text` and wraps it to
// lines of at most `columns` columns.
std::vector<std::string> Wrap(std::string_view text, int columns);

}  // namespace BPrivate
