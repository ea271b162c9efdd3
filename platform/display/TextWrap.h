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

// Where a run of safe text may be cut, in bytes, ascending, from 0 to its
// size: no cut splits what is drawn as one (a character with its marks,
// or a display's shaped cluster).
using TextCuts = std::function<std::vector<size_t>(std::string_view)>;

// Between characters (CharacterWidth.h): a display that draws each
// character apart.
std::vector<size_t> CharacterCuts(std::string_view safe);

// How many first-strong isolates `safe` leaves open at its end, when
// `open` were open at its start; closing marks past them are not counted.
int OpenIsolatesAfter(std::string_view safe, int open = 0);

// `piece` of a text cut apart, as a text of its own: the isolates open
// where it begins reopened before it, and those open where it ends
// closed after it, so that a name cut in two still reads as a paragraph
// of its own on both sides and nothing after it is drawn inside it.
std::string Reisolated(std::string_view piece, int openBefore);

// Sanitizes `text` and breaks it into lines no wider than `width`: at its
// own line feeds, then between words (a run of spaces is one break), and
// inside a word that is wider than a line, only at `cuts`. Each line is
// Reisolated.
std::vector<std::string> WrapText(std::string_view text, int width,
                                  const TextMeasure& measure,
                                  const TextCuts& cuts = CharacterCuts);

}  // namespace BPrivate
