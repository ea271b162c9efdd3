// TerminalSignals: gives the terminal back when a signal ends or stops
// the process, and turns SIGWINCH (and a return from a stop) into a
// wake-up of the display thread.
//
// There is one terminal display per process, so this holds process-wide
// state: the tty, the modes to put back while an alert has the tty in raw
// mode, and the bytes that clear the drawn region. Everything the
// handlers use is prepared in advance; they only call tcsetattr, write,
// sigaction, sigprocmask and raise, and they never wait on the terminal:
// the tty is written through a non-blocking description of its own, so a
// signal ends the process promptly even while output is paused.
//
// Threading: SetRawModes and ClearRawModes are called one thread at a
// time (the terminal backend calls them on the display thread).
// SetRestoreBytes may be called from any thread.
#pragma once

#include <termios.h>

namespace BPrivate {

class TerminalSignals {
 public:
  // Gives the terminal back on every signal that ends the process
  // (FatalSignals) and catches SIGTSTP (unless ignored) and SIGWINCH.
  // SIGWINCH and a return from SIGTSTP signal the eventfd `wakeFd`.
  static void Install(int ttyFd, int wakeFd);
  // Puts the previous actions of SIGTSTP and SIGWINCH back; the ending
  // signals no longer give the terminal back.
  static void Uninstall();

  // While set, a fatal or stop signal first restores `saved` on the tty;
  // on return from a stop, `raw` is set again.
  static void SetRawModes(const termios& saved, const termios& raw);
  static void ClearRawModes();
  // Written to the tty on a fatal or stop signal: a NUL-terminated string
  // that must outlive the display (a literal).
  static void SetRestoreBytes(const char* bytes);
  // True once for each SIGWINCH since the last call.
  static bool TakeResized();
  // True once after each return from a stop: the region was given back
  // and must be drawn afresh.
  static bool TakeContinued();
};

}  // namespace BPrivate
