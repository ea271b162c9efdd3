// Text from outside (file names, paths, titles, environment values) made
// safe to show. One decoder and one list of harmful code points, rendered
// two ways: Sanitize for a screen (a window, a box drawn on a terminal)
// and Printable for a line on standard error. Either way, nothing in a
// name can send an escape sequence to a terminal, stop a font renderer
// short, break a line or reorder the text the user reads.
//
// Threading: pure functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace BPrivate {

// The UTF-8 sequence at one position: its code point and length; or,
// where the bytes there are not a well-formed sequence (a stray
// continuation byte, a truncated, overlong or surrogate form, a value
// past U+10FFFF), `valid` false and a length of 1, so that a reader
// skips the one byte and resynchronises on the next.
struct Utf8Unit {
  char32_t codePoint = 0;
  size_t length = 1;
  bool valid = false;
};

// `pos` < text.size().
Utf8Unit DecodeUtf8(std::string_view text, size_t pos);

// How many bytes the UTF-8 sequence that `lead` begins takes: 1 for
// ASCII, 2 to 4 for a lead byte, 0 for a byte that begins none (a
// continuation byte, an overlong or out-of-range lead).
size_t SequenceLength(unsigned char lead);

// Decodes the code point at `text[*pos]` and advances `*pos`; a
// malformed sequence yields U+FFFD and skips one byte.
char32_t NextCodePoint(std::string_view text, size_t* pos);

// A code point that acts on the text around it or on the terminal
// instead of showing as itself: the C0 controls (tab and newline too),
// DEL, the C1 controls, the bidirectional marks, embeddings, overrides
// and isolates, and the line and paragraph separators.
bool IsHarmful(char32_t c);

// The first-strong isolate and the mark that closes it: a pair of them
// sets a run (a name inside a sentence) apart as a paragraph of its own,
// ordered by its own first strong character.
inline constexpr char32_t kFirstStrongIsolate = 0x2068;
inline constexpr char32_t kPopIsolate = 0x2069;
inline constexpr const char* kFirstStrongIsolateBytes = "\u2068";
inline constexpr const char* kPopIsolateBytes = "\u2069";
bool IsIsolateMark(char32_t c);

// For a screen: every harmful code point and every byte that is not
// UTF-8 becomes U+FFFD, but a tab becomes a space, and a first-strong
// isolate with the mark that closes it after it stay as they are (one
// without its partner does not).
std::string Sanitize(std::string_view text);

// `text` without first-strong isolates and their closing marks, for a
// display that lays out text by itself (a terminal, most of them left to
// right whatever the script) or prints it as a line: drawn, each name
// would show two stray marks. Any other bidirectional mark stays.
std::string WithoutIsolates(std::string_view text);

// For one line on standard error: every harmful code point and every
// byte that is not UTF-8 is written as an escape (\n and \t; \xHH for a
// byte or an ASCII control; \u{HHHH} for a character), and a backslash
// as "\\", so two different names never print the same.
std::string Printable(std::string_view text);

}  // namespace BPrivate
