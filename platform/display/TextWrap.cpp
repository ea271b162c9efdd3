/*
 * Breaks text into display lines, one paragraph at a time. WrapParagraph fills lines greedily with
 * words and hands a word wider than a line to AppendLongWord; WrapText then walks the finished
 * lines in order, carrying the count of open isolates from each to the next so that Reisolated can
 * balance every line on its own. Widths and cut points come from the caller's functions.
 */
#include "display/TextWrap.h"

#include "display/CharacterWidth.h"
#include "support/SafeText.h"

namespace BPrivate {
namespace {

// Appends `word` to `lines`, cutting it where it overflows a line.
void AppendLongWord(std::string_view word, int width,
                    const TextMeasure& measure, const TextCuts& cuts,
                    std::vector<std::string>* lines) {
  const std::vector<size_t> at = cuts(word);
  size_t lineStart = 0, lineEnd = 0;
  for (size_t i = 1; i < at.size(); ++i) {
    // A line takes at least one piece, even one wider than `width`, so no empty line is emitted.
    if (lineEnd > lineStart &&
        measure(word.substr(lineStart, at[i] - lineStart)) > width) {
      lines->emplace_back(word.substr(lineStart, lineEnd - lineStart));
      lineStart = lineEnd;
    }
    lineEnd = at[i];
  }
  lines->emplace_back(word.substr(lineStart));
}

void WrapParagraph(std::string_view paragraph, int width,
                   const TextMeasure& measure, const TextCuts& cuts,
                   std::vector<std::string>* lines) {
  std::string line;
  bool any = false;
  size_t pos = 0;
  while (pos <= paragraph.size()) {
    size_t end = paragraph.find(' ', pos);
    if (end == std::string_view::npos) end = paragraph.size();
    std::string_view word = paragraph.substr(pos, end - pos);
    pos = end + 1;
    // Skips the empty words that doubled or trailing spaces give; the first word may be empty, so
    // an empty paragraph still yields one line.
    if (word.empty() && any) continue;
    std::string candidate = line.empty() ? std::string(word)
                                         : line + " " + std::string(word);
    if (measure(candidate) <= width) {
      line = candidate;
    } else if (!line.empty() && measure(word) <= width) {
      lines->push_back(line);
      line.assign(word);
    } else {
      if (!line.empty()) lines->push_back(line);
      AppendLongWord(word, width, measure, cuts, lines);
      // The last piece stays open for the words that follow: at width 6, "abcdefgh x" gives
      // "abcdef", then "gh x".
      line = lines->back();
      lines->pop_back();
    }
    any = true;
  }
  lines->push_back(line);
}

}  // namespace

int OpenIsolatesAfter(std::string_view safe, int open) {
  for (size_t at = 0; at < safe.size();) {
    const char32_t c = NextCodePoint(safe, &at);
    if (c == kFirstStrongIsolate) ++open;
    // A closing mark with nothing open is ignored, so the count never goes negative.
    if (c == kPopIsolate && open > 0) --open;
  }
  return open;
}

std::string Reisolated(std::string_view piece, int openBefore) {
  std::string out;
  for (int i = 0; i < openBefore; ++i) out += kFirstStrongIsolateBytes;
  out += piece;
  for (int i = OpenIsolatesAfter(piece, openBefore); i > 0; --i)
    out += kPopIsolateBytes;
  return out;
}

std::vector<size_t> CharacterCuts(std::string_view safe) {
  std::vector<size_t> cuts{0};
  for (size_t at = 0; at < safe.size();) {
    NextCharacter(safe, &at);
    cuts.push_back(at);
  }
  return cuts;
}

std::vector<std::string> WrapText(std::string_view text, int width,
                                  const TextMeasure& measure,
                                  const TextCuts& cuts) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (true) {
    size_t end = text.find('\n', pos);
    std::string_view paragraph = text.substr(
        pos, end == std::string_view::npos ? std::string_view::npos
                                           : end - pos);
    std::vector<std::string> wrapped;
    // Sanitized only after the split, since it replaces control characters, line feeds included.
    WrapParagraph(Sanitize(paragraph), width, measure, cuts, &wrapped);
    int open = 0;
    for (const std::string& line : wrapped) {
      lines.push_back(Reisolated(line, open));
      // Counted on the line as wrapped: the marks Reisolated adds would hide an isolate still
      // open.
      open = OpenIsolatesAfter(line, open);
    }
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return lines;
}

}  // namespace BPrivate
