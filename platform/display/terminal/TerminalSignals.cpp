#include "display/terminal/TerminalSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace BPrivate {
namespace {

constexpr int kFatal[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The process's one terminal display's state, read by the handlers.
struct State {
  std::atomic<int> tty{-1};
  std::atomic<int> wake{-1};
  std::atomic<bool> raw{false};
  termios modes{};
  // Points at a literal, so a handler never reads a string being changed.
  std::atomic<const char*> restore{""};
  std::atomic<bool> resized{false};
  struct sigaction previous[NSIG]{};
  bool installed[NSIG]{};
};
State gState;

void WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

size_t Length(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}

void OnFatal(int signal) {
  const int savedErrno = errno;
  const int tty = gState.tty.load();
  if (tty >= 0) {
    if (gState.raw.load()) ::tcsetattr(tty, TCSANOW, &gState.modes);
    const char* restore = gState.restore.load();
    WriteAll(tty, restore, Length(restore));
  }
  // Raised again under the previous action (the default: the process
  // ends) once this handler returns and the signal is unblocked.
  ::sigaction(signal, &gState.previous[signal], nullptr);
  ::raise(signal);
  errno = savedErrno;
}

void OnResize(int) {
  const int savedErrno = errno;
  gState.resized.store(true);
  const int wake = gState.wake.load();
  if (wake >= 0) {
    const char byte = 'w';
    [[maybe_unused]] ssize_t ignored = ::write(wake, &byte, 1);
  }
  errno = savedErrno;
}

// Fatal signals interrupt system calls instead of restarting them, so a
// thread blocked on the tty reaches the handler even where a sanitizer
// defers handlers to the end of the call.
void Catch(int signal, void (*handler)(int), bool fatal) {
  struct sigaction previous{};
  ::sigaction(signal, nullptr, &previous);
  if (fatal && previous.sa_handler == SIG_IGN) return;
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = fatal ? 0 : SA_RESTART;
  gState.previous[signal] = previous;
  gState.installed[signal] = true;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void TerminalSignals::Install(int ttyFd, int wakeFd) {
  gState.tty.store(ttyFd);
  gState.wake.store(wakeFd);
  for (int signal : kFatal) Catch(signal, OnFatal, true);
  Catch(SIGWINCH, OnResize, false);
}

void TerminalSignals::Uninstall() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (!gState.installed[signal]) continue;
    ::sigaction(signal, &gState.previous[signal], nullptr);
    gState.installed[signal] = false;
  }
  gState.tty.store(-1);
  gState.wake.store(-1);
}

void TerminalSignals::SetRawModes(const termios& modes) {
  gState.raw.store(false);
  gState.modes = modes;
  gState.raw.store(true);
}

void TerminalSignals::ClearRawModes() { gState.raw.store(false); }

void TerminalSignals::SetRestoreBytes(const char* bytes) {
  gState.restore.store(bytes);
}

bool TerminalSignals::TakeResized() { return gState.resized.exchange(false); }

}  // namespace BPrivate
