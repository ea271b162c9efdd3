#include "support/SafeText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace BPrivate {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr const char* kReplacementBytes = "\xEF\xBF\xBD";

}  // namespace

size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

Utf8Unit DecodeUtf8(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char lead = byte(pos);
  const size_t length = SequenceLength(lead);
  if (length == 1) return {lead, 1, true};
  const Utf8Unit broken{};
  // The length check comes before the loop, so a sequence cut off by the end is refused without
  // reading past it.
  if (length == 0 || pos + length > text.size()) return broken;
  // The lead's payload: its bits below the length marker.
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return broken;
    // For E2 80 A6 the lead gives 2, the next byte makes it 0x80, and the last 0x2026.
    c = (c << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 AF decodes to 0x2F, below the 0x800 a three-byte form must reach, so it is refused.
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return broken;
  return {c, length, true};
}

char32_t NextCodePoint(std::string_view text, size_t* pos) {
  const Utf8Unit unit = DecodeUtf8(text, *pos);
  *pos += unit.length;
  return unit.valid ? unit.codePoint : kReplacement;
}

bool IsHarmful(char32_t c) {
  return c < 0x20 || c == 0x7F ||
         (c >= 0x80 && c <= 0x9F) ||      // C1 controls
         c == 0x061C ||                   // Arabic letter mark
         c == 0x200E || c == 0x200F ||    // left-to-right, right-to-left marks
         (c >= 0x202A && c <= 0x202E) ||  // embeddings and overrides
         (c >= 0x2066 && c <= 0x2069) ||  // isolates
         c == 0x2028 || c == 0x2029;      // line and paragraph separators
}

namespace {

// The positions of the first-strong isolates in `text` that open or
// close a pair: an opening one with its closing one after it, nested
// pairs each with their own. One left open or closing nothing is not in
// the set, so it cannot run on past the text it was meant to set apart.
std::vector<size_t> PairedIsolates(std::string_view text) {
  std::vector<size_t> paired, open;
  for (size_t pos = 0; pos < text.size();) {
    const Utf8Unit unit = DecodeUtf8(text, pos);
    if (unit.valid && unit.codePoint == kFirstStrongIsolate) {
      open.push_back(pos);
    } else if (unit.valid && unit.codePoint == kPopIsolate && !open.empty()) {
      paired.push_back(open.back());
      paired.push_back(pos);
      open.pop_back();
    }
    pos += unit.length;
  }
  std::sort(paired.begin(), paired.end());
  return paired;
}

}  // namespace

bool IsIsolateMark(char32_t c) {
  return c == kFirstStrongIsolate || c == kPopIsolate;
}

std::string Sanitize(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  const std::vector<size_t> paired = PairedIsolates(text);
  for (size_t pos = 0; pos < text.size();) {
    const Utf8Unit unit = DecodeUtf8(text, pos);
    if (unit.valid && unit.codePoint == '\t')
      safe += ' ';
    else if (unit.valid && IsIsolateMark(unit.codePoint) &&
             std::binary_search(paired.begin(), paired.end(), pos))
      safe.append(text.substr(pos, unit.length));
    else if (!unit.valid || IsHarmful(unit.codePoint))
      safe += kReplacementBytes;
    else
      safe.append(text.substr(pos, unit.length));
    pos += unit.length;
  }
  return safe;
}

std::string WithoutIsolates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const Utf8Unit unit = DecodeUtf8(text, at);
    if (!unit.valid || !IsIsolateMark(unit.codePoint))
      out.append(text.substr(at, unit.length));
    at += unit.length;
  }
  return out;
}

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const Utf8Unit unit = DecodeUtf8(text, pos);
    const char32_t c = unit.codePoint;
    char escape[16];
    if (!unit.valid || (IsHarmful(c) && c < 0x80 && c != '\n' && c != '\t')) {
      // An invalid unit carries code point 0, so the byte is taken from the text itself.
      std::snprintf(escape, sizeof escape, "\\x%02x",
                    static_cast<unsigned char>(text[pos]));
      out += escape;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (IsHarmful(c)) {
      // Only code points from 0x80 up get here, and the largest harmful one has four hex digits,
      // so the escape takes eight characters.
      std::snprintf(escape, sizeof escape, "\\u{%04x}",
                    static_cast<unsigned>(c));
      out += escape;
    } else {
      out.append(text.substr(pos, unit.length));
    }
    pos += unit.length;
  }
  return out;
}

}  // namespace BPrivate
