// TerminalSignals: gives the terminal back when a signal ends the process,
// and turns SIGWINCH into a wake-up of the display thread.
//
// There is one terminal display per process, so this holds process-wide
// state: the tty, the modes to put back while an alert has the tty in raw
// mode, and the bytes that clear the drawn region. Everything the
// handlers use is prepared in advance; they only call tcsetattr, write,
// sigaction and raise.
//
// Threading: SetRawModes and ClearRawModes are called one thread at a
// time (the terminal display calls them under its alert lock).
// SetRestoreBytes may be called from any thread.
#pragma once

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
  // Written to the tty on a fatal signal: a NUL-terminated string that
  // must outlive the display (a literal).
  static void SetRestoreBytes(const char* bytes);
  // True once for each SIGWINCH since the last call.
  static bool TakeResized();
};

}  // namespace BPrivate
