#include "display/terminal/TerminalSignals.h"

#include "display/WakeEvent.h"
#include "kernel/FatalSignals.h"
#include "support/WriteAll.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace BPrivate {
namespace {

// The process's one terminal display's state, read by the handlers.
struct State {
  std::atomic<int> tty{-1};
  // The same terminal opened again without blocking, for the handlers'
  // writes: output paused with Ctrl-S would hold a blocking write (and
  // so the end of the process) until Ctrl-Q. A file description of its
  // own, so the display's writes still block as they should.
  std::atomic<int> handlerTty{-1};
  std::atomic<int> wake{-1};
  std::atomic<bool> raw{false};
  termios saved{};
  termios rawModes{};
  // Points at a literal, so a handler never reads a string being changed.
  std::atomic<const char*> restore{""};
  std::atomic<bool> resized{false};
  std::atomic<bool> continued{false};
  struct sigaction previous[NSIG]{};
  struct sigaction ours[NSIG]{};
  bool installed[NSIG]{};
};
State gState;

size_t Length(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

void WakeDisplay() { WakeEvent::Signal(gState.wake.load()); }

// Puts the modes from before the alert back and clears the region; never
// waits on the terminal (TCSANOW does not wait for output to drain).
void GiveBack() {
  const int tty = gState.tty.load();
  if (tty < 0) return;
  if (gState.raw.load()) ::tcsetattr(tty, TCSANOW, &gState.saved);
  const int out = gState.handlerTty.load();
  const char* restore = gState.restore.load();
  if (out >= 0) WriteAll(out, restore, Length(restore));
}

// Stops the process the default way with the terminal given back; once
// continued, takes the tty again and has the display redraw.
void OnStop(int signal) {
  const int savedErrno = errno;
  GiveBack();
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(signal, &stop, nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, signal);
  ::sigprocmask(SIG_UNBLOCK, &mask, nullptr);
  ::raise(signal);  // stopped here until SIGCONT
  ::sigaction(signal, &gState.ours[signal], nullptr);
  // Continued in the background (the shell's bg), the terminal stays
  // the shell's: the display takes it again once in the foreground.
  const int tty = gState.tty.load();
  if (tty >= 0 && gState.raw.load() && ::tcgetpgrp(tty) == ::getpgrp())
    ::tcsetattr(tty, TCSANOW, &gState.rawModes);
  gState.continued.store(true);
  WakeDisplay();
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  gState.resized.store(true);
  WakeDisplay();
  errno = savedErrno;
}

// A stop signal interrupts system calls instead of restarting them, so
// a thread blocked on the tty reaches the handler even where a sanitizer
// defers handlers to the end of the call.
void Catch(int signal, void (*handler)(int), bool interrupts) {
  struct sigaction previous{};
  ::sigaction(signal, nullptr, &previous);
  if (interrupts && previous.sa_handler == SIG_IGN) return;
  struct sigaction& action = gState.ours[signal];
  action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = interrupts ? 0 : SA_RESTART;
  gState.previous[signal] = previous;
  gState.installed[signal] = true;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void TerminalSignals::Install(int ttyFd, int wakeFd) {
  gState.tty.store(ttyFd);
  char again[32];
  std::snprintf(again, sizeof again, "/proc/self/fd/%d", ttyFd);
  gState.handlerTty.store(
      ::open(again, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  gState.wake.store(wakeFd);
  // Every signal that ends the process, SIGABRT and the faults among
  // them, goes through the one handler of the process's, which gives
  // the terminal back first.
  FatalSignals::SetGiveBack(GiveBack);
  Catch(SIGTSTP, OnStop, true);
  Catch(SIGWINCH, OnResize, false);
}

void TerminalSignals::Uninstall() {
  FatalSignals::SetGiveBack(nullptr);
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!gState.installed[signal]) continue;
    ::sigaction(signal, &gState.previous[signal], nullptr);
    gState.installed[signal] = false;
  }
  gState.tty.store(-1);
  gState.wake.store(-1);
  const int out = gState.handlerTty.exchange(-1);
  if (out >= 0) ::close(out);
}

void TerminalSignals::SetRawModes(const termios& saved, const termios& raw) {
  gState.raw.store(false);
  gState.saved = saved;
  gState.rawModes = raw;
  gState.raw.store(true);
}

void TerminalSignals::ClearRawModes() { gState.raw.store(false); }

void TerminalSignals::SetRestoreBytes(const char* bytes) {
  gState.restore.store(bytes);
}

bool TerminalSignals::TakeResized() { return gState.resized.exchange(false); }

bool TerminalSignals::TakeContinued() {
  return gState.continued.exchange(false);
}

}  // namespace BPrivate
