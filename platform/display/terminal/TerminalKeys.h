// Reading keys from a tty in non-canonical mode: the keys an alert needs,
// with a lone Escape told from an arrow's escape sequence by a short wait
// for the rest of the sequence.
#pragma once

#include "display/AlertChoice.h"

namespace BPrivate {

struct KeyPress {
  enum Kind { kKey, kIgnored, kEnd };
  Kind kind = kIgnored;
  AlertKey key;  // kKey
  // An arrow pointing left or right: in a row laid out right to left
  // the key moves the other way along the buttons' order.
  bool sideways = false;
};

// Reads the next key on `tty`, blocking for its first byte. kEnd when
// the tty is gone.
KeyPress ReadKey(int tty);

}  // namespace BPrivate
