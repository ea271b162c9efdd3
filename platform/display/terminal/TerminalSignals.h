// TerminalSignals: gives the terminal back when a signal ends the process,
// and turns SIGWINCH into a wake-up of the display thread.
//
// There is one terminal display per process, so this holds process-wide
// state: the tty, the modes to put back while an alert has the tty in raw
// mode, and the bytes that clear the drawn region. Everything the
// handlers use is prepared in advance; they only call tcsetattr, write,
// sigaction and raise. Setters are called by one thread at a time (the
// terminal display serialises them under its screen lock).
#pragma once

#include <cstddef>
#include <termios.h>

namespace BPrivate {

class TerminalSignals {
 public:
  // Catches SIGINT, SIGTERM, SIGHUP, SIGQUIT (unless ignored) and
  // SIGWINCH, which writes a byte to `wakeFd`.
  static void Install(int ttyFd, int wakeFd);
  // Puts the previous actions back.
  static void Uninstall();

  // While set, a fatal signal first restores `modes` on the tty.
  static void SetRawModes(const termios& modes);
  static void ClearRawModes();
  // Written to the tty on a fatal signal (at most kMaxRestore bytes).
  static void SetRestoreBytes(const char* bytes, size_t size);
  // True once for each SIGWINCH since the last call.
  static bool TakeResized();

  static constexpr size_t kMaxRestore = 128;
};

}  // namespace BPrivate
