// Reading keys from a tty in non-canonical mode: the keys an alert needs,
// with a lone Escape told from an arrow's escape sequence by a short wait
// for the rest of the sequence.
#pragma once

#include <string>

namespace BPrivate {

struct KeyPress {
  enum Kind { kEnter, kEscape, kNext, kPrevious, kText, kIgnored, kEnd };
  Kind kind = kIgnored;
  std::string text;  // kText: one character, UTF-8
};

// Blocks for the next key on `tty`. kEnd when the tty is gone.
KeyPress ReadKey(int tty);

}  // namespace BPrivate
