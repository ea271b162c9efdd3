#include "Printable.h"

#include <cstdint>
#include <cstdio>

namespace {

// Characters that are valid UTF-8 but still act on the text around them.
bool IsFormatControl(uint32_t c) {
  return (c >= 0x80 && c <= 0x9f) ||       // C1 controls
         c == 0x061c ||                    // Arabic letter mark
         c == 0x200e || c == 0x200f ||     // left-to-right, right-to-left marks
         (c >= 0x202a && c <= 0x202e) ||   // embeddings and overrides
         (c >= 0x2066 && c <= 0x2069) ||   // isolates
         c == 0x2028 || c == 0x2029;       // line, paragraph separators
}

// The length of the well-formed UTF-8 sequence at `s` (at most `left`
// bytes), with its code point; 0 when it is not one (overlong forms,
// surrogates and values past U+10FFFF included).
size_t DecodeOne(const unsigned char* s, size_t left, uint32_t* c) {
  if (s[0] < 0x80) {
    *c = s[0];
    return 1;
  }
  size_t length;
  uint32_t least;
  if ((s[0] & 0xe0) == 0xc0) {
    length = 2, least = 0x80, *c = s[0] & 0x1f;
  } else if ((s[0] & 0xf0) == 0xe0) {
    length = 3, least = 0x800, *c = s[0] & 0x0f;
  } else if ((s[0] & 0xf8) == 0xf0) {
    length = 4, least = 0x10000, *c = s[0] & 0x07;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (size_t i = 1; i < length; i++) {
    if ((s[i] & 0xc0) != 0x80) return 0;
    *c = (*c << 6) | (s[i] & 0x3f);
  }
  if (*c < least || *c > 0x10ffff || (*c >= 0xd800 && *c <= 0xdfff)) return 0;
  return length;
}

}  // namespace

std::string Printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = bytes[i];
    char escape[16];
    if (b == '\n') {
      out += "\\n";
      i++;
    } else if (b == '\t') {
      out += "\\t";
      i++;
    } else if (b == '\\') {
      out += "\\\\";
      i++;
    } else if (b < 0x20 || b == 0x7f) {
      std::snprintf(escape, sizeof escape, "\\x%02x", b);
      out += escape;
      i++;
    } else if (b < 0x80) {
      out += static_cast<char>(b);
      i++;
    } else {
      uint32_t c;
      size_t length = DecodeOne(bytes + i, text.size() - i, &c);
      if (length == 0) {
        std::snprintf(escape, sizeof escape, "\\x%02x", b);
        out += escape;
        i++;
      } else if (IsFormatControl(c)) {
        std::snprintf(escape, sizeof escape, "\\u{%04x}", c);
        out += escape;
        i += length;
      } else {
        out.append(text, i, length);
        i += length;
      }
    }
  }
  return out;
}
