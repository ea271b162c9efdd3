#include "display/x11/VisualOrder.h"

#include "display/CharacterWidth.h"
#include "support/SafeText.h"

#include <algorithm>
#include <vector>

namespace BPrivate {
namespace {

enum class Direction { kLeftToRight, kRightToLeft, kNeutral };

Direction DirectionOf(char32_t c) {
  const bool rtl = (c >= 0x0590 && c <= 0x05FF) ||  // Hebrew
                   (c >= 0x0600 && c <= 0x08FF) ||  // Arabic, Syriac, Thaana, N'Ko
                   (c >= 0xFB1D && c <= 0xFDFF) ||  // presentation forms
                   (c >= 0xFE70 && c <= 0xFEFF) ||
                   (c >= 0x10800 && c <= 0x10FFF) ||
                   (c >= 0x1E800 && c <= 0x1EFFF);
  if (rtl) return Direction::kRightToLeft;
  const bool neutral = c == ' ' || (c >= 0x21 && c <= 0x2F) ||
                       (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
                       (c >= 0x7B && c <= 0x7E);
  return neutral ? Direction::kNeutral : Direction::kLeftToRight;
}

}  // namespace

std::string VisualOrder(std::string_view safe) {
  struct Character {
    std::string_view bytes;
    Direction direction;
  };
  std::vector<Character> characters;
  bool any = false;
  for (size_t at = 0; at < safe.size();) {
    const size_t begin = at;
    size_t first = at;
    const Direction direction = DirectionOf(NextCodePoint(safe, &first));
    NextCharacter(safe, &at);
    characters.push_back({safe.substr(begin, at - begin), direction});
    any = any || direction == Direction::kRightToLeft;
  }
  if (!any) return std::string(safe);
  std::string out;
  out.reserve(safe.size());
  for (size_t i = 0; i < characters.size();) {
    if (characters[i].direction != Direction::kRightToLeft) {
      out += characters[i++].bytes;
      continue;
    }
    // The run goes on over neutrals only up to its last right-to-left
    // character.
    size_t end = i + 1;
    for (size_t j = i + 1; j < characters.size(); ++j) {
      if (characters[j].direction == Direction::kLeftToRight) break;
      if (characters[j].direction == Direction::kRightToLeft) end = j + 1;
    }
    for (size_t j = end; j-- > i;) out += characters[j].bytes;
    i = end;
  }
  return out;
}

}  // namespace BPrivate
