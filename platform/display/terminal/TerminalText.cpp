/*
 * Cuts, pads and wraps terminal text, with TextColumns as the one measure throughout, so padding
 * fills exactly what cutting left.
 */
#include "display/terminal/TerminalText.h"

#include "display/Ellipsis.h"
#include "display/TextWrap.h"

namespace BPrivate {
namespace {

std::string Padded(std::string text, int columns) {
  const int used = TextColumns(text);
  // Without this test, a negative difference would become a huge size_t.
  if (used < columns) text.append(static_cast<size_t>(columns - used), ' ');
  return text;
}

}  // namespace

std::string Clip(std::string_view safe, int columns) {
  int used = 0;
  size_t at = 0;
  while (at < safe.size()) {
    size_t next = at;
    NextCharacter(safe, &next);
    const int width = TextColumns(safe.substr(at, next - at));
    // A wide character is dropped whole: two of width 2 in 3 columns leave used at 2, and Fit adds
    // one space.
    if (used + width > columns) break;
    used += width;
    at = next;
  }
  return std::string(safe.substr(0, at));
}

std::string Fit(std::string_view safe, int columns) {
  return Padded(Clip(safe, columns), columns);
}

std::string Shortened(std::string_view safe, int columns) {
  return Ellipsize(safe, columns, TextColumns);
}

std::string FitShortened(std::string_view safe, int columns) {
  return Padded(Shortened(safe, columns), columns);
}

std::vector<std::string> Wrap(std::string_view text, int columns) {
  // Zero or negative widths wrap at one column.
  return WrapText(text, columns < 1 ? 1 : columns, TextColumns);
}

}  // namespace BPrivate
