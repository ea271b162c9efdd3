// How wide characters are, and where one ends, for every display.
//
// Widths are the C library's (wcwidth) in a UTF-8 locale: the user's
// LC_CTYPE when it is UTF-8, else C.UTF-8. That locale is bound to the
// calling thread only for the duration of each call (uselocale), so the
// process's own locale, and every other thread's, stays as it was.
// Terminals take their widths from the same tables, which keeps a box's
// right border where the terminal puts it.
//
// Threading: any thread.
#pragma once

#include <string_view>

namespace BPrivate {

// Columns taken by one code point: 0 for combining marks and other
// zero-width ones (and for the C0 controls, which only a screen's own
// style marks are), 2 for wide ones (East Asian, emoji), else 1; also 1
// for a code point the C library does not know.
int CodePointColumns(char32_t c);

// Columns taken by safe text (see support/SafeText.h).
int TextColumns(std::string_view safe);

// Advances `*pos` past one character as a reader sees it: a code point
// and the zero-width ones after it (combining marks, variation
// selectors), with what a zero-width joiner joins. Text cut only where
// this stops never loses an accent or splits an emoji sequence.
void NextCharacter(std::string_view text, size_t* pos);

}  // namespace BPrivate
