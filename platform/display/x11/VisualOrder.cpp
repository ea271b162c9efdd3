/*
 * Turns a line from memory order into the order it is seen in. VisualRuns decodes it to code
 * points, lets FriBidi give each a level, joins neighbours of equal level into byte ranges and
 * reorders those ranges. VisualOrder then spells the ranges out, reversing the characters within
 * right-to-left ones. The ranges are offsets into the string passed in and mean nothing for
 * another one.
 */
#include "display/x11/VisualOrder.h"

#include "display/CharacterWidth.h"
#include "support/SafeText.h"

#include <fribidi.h>

#include <algorithm>

namespace BPrivate {

std::vector<BidiRun> VisualRuns(std::string_view safe) {
  std::vector<FriBidiChar> text;
  // FriBidi counts code points while runs count bytes; this leads back. For "a", a two-byte letter
  // and "b" it holds 0, 1, 3.
  std::vector<size_t> starts;  // of each code point, in bytes
  for (size_t at = 0; at < safe.size();) {
    starts.push_back(at);
    text.push_back(NextCodePoint(safe, &at));
  }
  if (text.empty()) return {};
  const auto length = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  std::vector<FriBidiLevel> levels(text.size());
  // The order matters: brackets are found with the help of the types, and the levels need both.
  fribidi_get_bidi_types(text.data(), length, types.data());
  fribidi_get_bracket_types(text.data(), length, types.data(),
                            brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;  // from the first strong one
  // Zero means failure; the whole line then becomes one left-to-right run, so no text is lost.
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(),
                                          length, &direction,
                                          levels.data()) == 0)
    return {{0, safe.size(), 0}};
  std::vector<BidiRun> runs;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t end = i + 1 < text.size() ? starts[i + 1] : safe.size();
    if (!runs.empty() && runs.back().level == levels[i])
      runs.back().end = end;
    else
      runs.push_back({starts[i], end, levels[i]});
  }
  // From the highest level down to the lowest odd one, every stretch of
  // runs at that level or above turns round.
  int highest = 0, lowestOdd = 255;
  // With no odd level lowestOdd stays at 255, above the highest level, and the loop below does not
  // run.
  for (const BidiRun& run : runs) {
    highest = std::max(highest, run.level);
    if (run.RightToLeft()) lowestOdd = std::min(lowestOdd, run.level);
  }
  // Only whole runs move; the bytes in them stay put. Levels 0 1 2 1 0 turn run 2 alone at level
  // 2, then runs 1 to 3 together at level 1, which swaps the two outer ones around the digits.
  for (int level = highest; level >= lowestOdd; --level) {
    for (auto first = runs.begin(); first != runs.end();) {
      if (first->level < level) {
        ++first;
        continue;
      }
      auto last = std::find_if(first, runs.end(), [level](const BidiRun& r) {
        return r.level < level;
      });
      std::reverse(first, last);
      first = last;
    }
  }
  return runs;
}

std::string VisualOrder(std::string_view safe) {
  std::string out;
  out.reserve(safe.size());
  for (const BidiRun& run : VisualRuns(safe)) {
    const std::string_view piece = safe.substr(run.begin, run.end - run.begin);
    if (!run.RightToLeft()) {
      out += piece;
      continue;
    }
    // Reversal goes by character, not by code point, so a base and its marks move as one piece.
    std::vector<std::string_view> characters;
    for (size_t at = 0; at < piece.size();) {
      const size_t begin = at;
      NextCharacter(piece, &at);
      characters.push_back(piece.substr(begin, at - begin));
    }
    for (auto c = characters.rbegin(); c != characters.rend(); ++c) {
      size_t at = 0;
      FriBidiChar mirrored = 0;
      // Mirroring is tried on one-byte characters only; their mirrors, such as ")" for "(", are
      // one byte too and fit the cast.
      if (c->size() == 1 && fribidi_get_mirror_char(NextCodePoint(*c, &at),
                                                    &mirrored)) {
        out += static_cast<char>(mirrored);
      } else {
        out += *c;
      }
    }
  }
  return out;
}

}  // namespace BPrivate
