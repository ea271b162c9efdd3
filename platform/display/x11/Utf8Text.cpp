/*
 * Decodes text one code point at a time and encodes it again, with U+FFFD in place of whatever
 * must not be drawn. SanitizedUtf8 drives the loop: NextCodePoint replaces malformed bytes,
 * IsControl picks out control codes, and Append writes the result as UTF-8.
 */
#include "display/x11/Utf8Text.h"

namespace BPrivate {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a valid code point and does not check it. U+00E9 becomes 0xC3 0xA9: its top bits, 3, go
// into the lead byte and its low six, 0x29, into the next.
void Append(std::string* out, char32_t c) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsControl(char32_t c) {
  // Covers tab and newline as well, along with DEL and the range 0x80 to 0x9F.
  return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

}  // namespace

char32_t NextCodePoint(std::string_view text, size_t* pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // `*pos` must be below text.size(); the caller's loop sees to that.
  unsigned char lead = byte(*pos);
  int length;
  char32_t c;
  if (lead < 0x80) {
    ++*pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // 0xC0 and 0xC1 are left out above, since they could only start overlong forms.
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    c = lead & 0x07;
  } else {
    ++*pos;
    return kReplacement;
  }
  // Checked before the loop below reads the continuation bytes, which would otherwise run past the
  // end.
  if (*pos + length > text.size()) {
    ++*pos;
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(*pos + i);
    if ((next & 0xC0) != 0x80) {
      // Skips the lead byte only, so that a good character after it survives: 0xE2 0x41 gives
      // U+FFFD, then "A".
      ++*pos;
      return kReplacement;
    }
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is indexed by sequence length: 0xE0 0x80 0x80 decodes to 0, below the 0x800 that three
  // bytes require, and is refused.
  if (c < kMin[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++*pos;
    return kReplacement;
  }
  *pos += length;
  return c;
}

std::string SanitizedUtf8(std::string_view text) {
  std::string out;
  // A first guess only: one bad byte grows to the three bytes of U+FFFD.
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    char32_t c = NextCodePoint(text, &pos);
    Append(&out, IsControl(c) ? kReplacement : c);
  }
  return out;
}

}  // namespace BPrivate
