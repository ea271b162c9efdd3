/*
 * Decodes UTF-8 one code point at a time and rebuilds text from what passes. Sanitize drives
 * NextCodePoint, which asks SequenceLength how far to read; a failed decode comes back as U+FFFD,
 * just as a genuine U+FFFD does, so both take the same branch. Nothing is kept between calls but
 * the caller's position.
 */
#include "display/DisplayText.h"

namespace BPrivate {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr const char* kReplacementBytes = "\xEF\xBF\xBD";

bool Harmful(char32_t c) {
  return c < 0x20 || c == 0x7F ||
         (c >= 0x80 && c <= 0x9F) ||      // C1 controls
         (c >= 0x202A && c <= 0x202E) ||  // bidi embeddings and overrides
         (c >= 0x2066 && c <= 0x2069);    // bidi isolates
}

}  // namespace

size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

char32_t NextCodePoint(std::string_view text, size_t* pos) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  // Read without a bounds check, so `*pos` must be below text.size() on entry.
  const unsigned char lead = byte(*pos);
  const size_t length = SequenceLength(lead);
  if (length == 1) {
    ++*pos;
    return lead;
  }
  if (length == 0) {
    ++*pos;
    return kReplacement;
  }
  // The lead's payload: its bits below the length marker.
  char32_t c = lead & (0x7F >> length);
  if (*pos + length > text.size()) {
    ++*pos;
    return kReplacement;
  }
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(*pos + i);
    if ((next & 0xC0) != 0x80) {
      // Skipping only the lead lets the byte that broke the sequence be decoded afresh, as it may
      // be a good character.
      ++*pos;
      return kReplacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 AF decodes to 0x2F, below the 0x800 that three bytes must reach, so it cannot pass as a
  // slash.
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*pos;
    return kReplacement;
  }
  *pos += length;
  return c;
}

std::string Sanitize(std::string_view text) {
  std::string safe;
  // Only a first guess: one bad byte grows to three.
  safe.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t c = NextCodePoint(text, &pos);
    if (c == '\t') {
      safe += ' ';
    } else if (c == kReplacement || Harmful(c)) {  // also a broken sequence
      safe += kReplacementBytes;
    } else {
      safe.append(text.substr(start, pos - start));
    }
  }
  return safe;
}

}  // namespace BPrivate
