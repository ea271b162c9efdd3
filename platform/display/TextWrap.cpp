#include "display/TextWrap.h"

#include "support/SafeText.h"

namespace BPrivate {
namespace {

// Appends `word` to `lines`, cutting it where it overflows a line.
void AppendLongWord(std::string_view word, int width,
                    const TextMeasure& measure,
                    std::vector<std::string>* lines) {
  std::string line;
  for (size_t pos = 0; pos < word.size();) {
    size_t start = pos;
    NextCodePoint(word, &pos);
    std::string longer = line;
    longer.append(word.substr(start, pos - start));
    if (!line.empty() && measure(longer) > width) {
      lines->push_back(line);
      line.assign(word.substr(start, pos - start));
    } else {
      line = longer;
    }
  }
  lines->push_back(line);
}

void WrapParagraph(std::string_view paragraph, int width,
                   const TextMeasure& measure,
                   std::vector<std::string>* lines) {
  std::string line;
  bool any = false;
  size_t pos = 0;
  while (pos <= paragraph.size()) {
    size_t end = paragraph.find(' ', pos);
    if (end == std::string_view::npos) end = paragraph.size();
    std::string_view word = paragraph.substr(pos, end - pos);
    pos = end + 1;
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
      AppendLongWord(word, width, measure, lines);
      line = lines->back();
      lines->pop_back();
    }
    any = true;
  }
  lines->push_back(line);
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width,
                                  const TextMeasure& measure) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (true) {
    size_t end = text.find('\n', pos);
    std::string_view paragraph = text.substr(
        pos, end == std::string_view::npos ? std::string_view::npos
                                           : end - pos);
    WrapParagraph(Sanitize(paragraph), width, measure, &lines);
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return lines;
}

}  // namespace BPrivate
