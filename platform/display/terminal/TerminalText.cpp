#include "display/terminal/TerminalText.h"

#include "display/TextWrap.h"

namespace BPrivate {

int CodePointColumns(char32_t c) {
  if (c < 0x20) return 0;  // only the screen's own style marks get here
  if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) ||
      (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0x20D0 && c <= 0x20FF))
    return 0;
  if ((c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
      (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
      (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
      (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD))
    return 2;
  return 1;
}

int Columns(std::string_view safe) {
  int columns = 0;
  size_t at = 0;
  while (at < safe.size())
    columns += CodePointColumns(NextCodePoint(safe, &at));
  return columns;
}

std::string Clip(std::string_view safe, int columns) {
  int used = 0;
  size_t at = 0;
  while (at < safe.size()) {
    size_t next = at;
    const int width = CodePointColumns(NextCodePoint(safe, &next));
    if (used + width > columns) break;
    used += width;
    at = next;
  }
  return std::string(safe.substr(0, at));
}

std::string Fit(std::string_view safe, int columns) {
  std::string fitted = Clip(safe, columns);
  const int used = Columns(fitted);
  if (used < columns) fitted.append(static_cast<size_t>(columns - used), ' ');
  return fitted;
}

std::vector<std::string> Wrap(std::string_view text, int columns) {
  return WrapText(text, columns < 1 ? 1 : columns, Columns);
}

}  // namespace BPrivate
