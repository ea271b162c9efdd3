#include "display/terminal/TerminalKeys.h"

#include "support/SafeText.h"

#include <string>

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace BPrivate {
namespace {

// How long the rest of an escape sequence may take to arrive. Terminals
// send a sequence in one write; a person cannot type ESC [ this fast.
constexpr int kSequenceMs = 60;

// One byte; -1 at the end of input, -2 when `waitMs` (>= 0) ran out.
int ReadByte(int tty, int waitMs) {
  if (waitMs >= 0) {
    pollfd ready{tty, POLLIN, 0};
    int n;
    do {
      n = ::poll(&ready, 1, waitMs);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return -2;
    if (n < 0) return -1;
  }
  unsigned char byte;
  ssize_t n;
  do {
    n = ::read(tty, &byte, 1);
  } while (n < 0 && (errno == EINTR || errno == EAGAIN));
  return n == 1 ? byte : -1;
}

KeyPress Of(KeyPress::Kind kind) { return KeyPress{kind, {}}; }
KeyPress Of(AlertKey::Kind kind) { return KeyPress{KeyPress::kKey, {kind, 0}}; }

KeyPress Escape(int tty) {
  const int next = ReadByte(tty, kSequenceMs);
  if (next == -2) return Of(AlertKey::kEscape);
  if (next == -1) return Of(KeyPress::kEnd);
  if (next != '[' && next != 'O') return Of(KeyPress::kIgnored);  // Alt+key
  // CSI or SS3: parameters, then a final byte in 0x40..0x7E.
  for (;;) {
    const int byte = ReadByte(tty, kSequenceMs);
    if (byte == -1) return Of(KeyPress::kEnd);
    if (byte == -2) return Of(KeyPress::kIgnored);
    if (byte < 0x40 || byte > 0x7E) continue;
    switch (byte) {
      case 'A': case 'Z': return Of(AlertKey::kPrevious);
      case 'B': return Of(AlertKey::kNext);
      case 'C': case 'D': {
        KeyPress press = Of(byte == 'D' ? AlertKey::kPrevious : AlertKey::kNext);
        press.sideways = true;
        return press;
      }
      default: return Of(KeyPress::kIgnored);
    }
  }
}

}  // namespace

KeyPress ReadKey(int tty) {
  const int byte = ReadByte(tty, -1);
  if (byte < 0) return Of(KeyPress::kEnd);
  switch (byte) {
    case '\r': case '\n': return Of(AlertKey::kEnter);
    case '\t': return Of(AlertKey::kNext);
    case 0x1B: return Escape(tty);
    default: break;
  }
  if (byte < 0x20 || byte == 0x7F) return Of(KeyPress::kIgnored);
  // The rest of a UTF-8 character arrives in the same write.
  std::string text(1, static_cast<char>(byte));
  const size_t length = SequenceLength(static_cast<unsigned char>(byte));
  for (size_t i = 1; i < length; ++i) {
    const int next = ReadByte(tty, kSequenceMs);
    if (next < 0) break;
    text += static_cast<char>(next);
  }
  size_t pos = 0;
  return KeyPress{KeyPress::kKey,
                  {AlertKey::kCharacter, NextCodePoint(text, &pos)}};
}

}  // namespace BPrivate
