/*
 * Runs a child on a pseudo-terminal and lets a test type to it, wait for output and check how it
 * left the terminal. Start or Fork comes first and sets up both ends; the waiting methods then
 * pull output through ReadSome into fRaw, which Text strips afresh on each call. Reaped collects
 * the child once and keeps its status for later calls. The far end held in fSlave keeps the
 * terminal alive after the child, until WaitForClose gives it up.
 */
#include "PtySession.h"

#include "ChildProcess.h"
#include "Wait.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace qdtest {

namespace {

// The modes a new terminal starts with, to compare against later.
termios FreshModes() {
  int master, slave;
  termios modes{};
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    ::tcgetattr(slave, &modes);
    ::close(master);
    ::close(slave);
  }
  return modes;
}

// A signal is told apart the way shells do it: a child ended by SIGKILL (9) gives 137.
int Decoded(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// Walks the bytes once, copying text and skipping sequences: "a", ESC "[2K", "b" gives "a b",
// while ESC "[31m" before "red" gives just "red".
std::string StripEscapes(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); i++) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c != 0x1b) {
      // Bytes from 0x80 up pass too, so UTF-8 text survives; a carriage return becomes a line
      // feed, and other control bytes, tabs included, are dropped.
      if (c >= 0x20 || c == '\n') out += raw[i];
      else if (c == '\r') out += '\n';
      continue;
    }
    // An escape byte at the very end is a sequence still arriving; the next call sees it whole, as
    // it starts from the raw output again.
    if (i + 1 >= raw.size()) break;
    char kind = raw[i + 1];
    i++;
    if (kind == '[') {  // CSI: parameters, then a final byte
      while (i + 1 < raw.size() &&
             !(raw[i + 1] >= 0x40 && raw[i + 1] <= 0x7e))
        i++;
      i++;
      if (i < raw.size() && raw[i] == 'm') continue;  // colours split no word
    } else if (kind == ']') {  // OSC: up to BEL or ST
      while (i + 1 < raw.size() && raw[i + 1] != '\a' &&
             !(raw[i + 1] == 0x1b && i + 2 < raw.size() && raw[i + 2] == '\\'))
        i++;
      i++;
    } else if (kind == '(' || kind == ')') {
      // These sequences carry one more byte, which names a character set and would otherwise show
      // as text.
      i++;
    }
    out += ' ';  // cursor moves separate words
  }
  return out;
}

PtySession::PtySession(unsigned short columns, unsigned short rows)
    : fColumns(columns), fRows(rows), fModes(FreshModes()) {}

PtySession::~PtySession() {
  // A reaped child's pid may already belong to another process, so only an uncollected one is
  // killed.
  if (fPid > 0 && !fReaped) {
    kill(fPid, SIGKILL);
    while (waitpid(fPid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (fMaster >= 0) close(fMaster);
  if (fSlave >= 0) close(fSlave);
}

// Returns in both processes: the child sees fPid as 0 and also gets true, so the caller must
// branch on fPid straight after. The terminal starts with fModes, the same modes ModesRestored
// compares against.
bool PtySession::Open() {
  winsize size{};
  size.ws_row = fRows;
  size.ws_col = fColumns;
  fPid = forkpty(&fMaster, nullptr, &fModes, &size);
  return fPid >= 0;
}

bool PtySession::Start(const std::vector<std::string>& argv,
                       const std::vector<std::string>& env,
                       const std::string& cwd) {
  // Built before the fork, so that the child has little left to do before execve.
  std::vector<std::string> environment = ChildEnvironment(env);
  ExecVectors exec(argv, environment);
  if (!Open()) return false;
  if (fPid == 0) {
    // Exit status 126 means the folder could not be entered, and 127 below that the program could
    // not be run.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // Only the terminal: a descriptor the test runner leaves open would
    // make a program's count of open files depend on who started it.
    close_range(3, ~0U, 0);
    execve(exec.args[0], exec.args.data(), exec.envp.data());
    _exit(127);
  }
  // O_NOCTTY keeps the terminal from becoming the test process's own controlling terminal.
  fSlave = open(ptsname(fMaster), O_RDWR | O_NOCTTY | O_CLOEXEC);
  return fSlave >= 0;
}

bool PtySession::Fork(const std::function<int()>& body, const char* term) {
  if (!Open()) return false;
  if (fPid == 0) {
    setenv("XDG_CONFIG_HOME", "/nonexistent-config", 1);
    if (term != nullptr)
      setenv("TERM", term, 1);
    else
      unsetenv("TERM");
    // _exit skips the exit handlers and stdio buffers inherited from the test process; output that
    // `body` leaves in a stdio buffer is therefore lost.
    _exit(body());
  }
  fSlave = open(ptsname(fMaster), O_RDWR | O_NOCTTY | O_CLOEXEC);
  return fSlave >= 0;
}

// False also covers a failed read or the end of the terminal, so callers ask Reaped to learn
// whether the child is gone.
bool PtySession::ReadSome(int waitMs) {
  pollfd ready{fMaster, POLLIN, 0};
  if (poll(&ready, 1, waitMs) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(fMaster, buffer, sizeof buffer);
  if (n <= 0) return false;
  fRaw.append(buffer, static_cast<size_t>(n));
  return true;
}

bool PtySession::Reaped() {
  if (fReaped) return true;
  if (fPid <= 0) return false;
  int status = 0;
  // WNOHANG keeps this from blocking, so callers can go on reading between looks.
  if (waitpid(fPid, &status, WNOHANG) != fPid) return false;
  fReaped = true;
  fStatus = Decoded(status);
  return true;
}

std::string PtySession::Text() const { return StripEscapes(fRaw); }

bool PtySession::WaitFor(const std::string& text) {
  const auto end = std::chrono::steady_clock::now() + kWaitBound;
  while (std::chrono::steady_clock::now() < end) {
    const std::string seen = Text();
    const size_t at = seen.find(text, fMark);
    if (at != std::string::npos) {
      // Moving the mark past the match makes a repeated wait need a new showing: in "ok ok" the
      // first wait for "ok" leaves it at 2, the second at 5.
      fMark = at + text.size();
      return true;
    }
    // What the child wrote before it ended is still read first.
    if (!ReadSome(100) && Reaped() && !ReadSome(0)) return false;
  }
  return false;
}

::testing::AssertionResult PtySession::WaitForRaw(const std::string& needle,
                                                  size_t from) {
  const auto end = std::chrono::steady_clock::now() + kWaitBound;
  while (fRaw.find(needle, from) == std::string::npos) {
    // The last read catches output that came between the timed-out read and the child's end; if
    // there is some, the loop searches again.
    if (!ReadSome(100) && Reaped() && !ReadSome(0))
      return ::testing::AssertionFailure()
             << "the child ended (status " << fStatus << ") before \""
             << needle << "\" showed";
    if (std::chrono::steady_clock::now() > end)
      return ::testing::AssertionFailure()
             << "no \"" << needle << "\" on the terminal within "
             << kWaitBound.count() << " s";
  }
  return ::testing::AssertionSuccess();
}

void PtySession::Send(const std::string& keys) {
  const ssize_t n = write(fMaster, keys.data(), keys.size());
  EXPECT_EQ(n, static_cast<ssize_t>(keys.size())) << "typing failed";
}

bool PtySession::WaitForClose() {
  // Our own descriptor counts as a holder, so with it open the read below would never report the
  // end.
  if (fSlave >= 0) {
    close(fSlave);
    fSlave = -1;
  }
  const auto end = std::chrono::steady_clock::now() + kWaitBound;
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{fMaster, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fMaster, buffer, sizeof buffer);
    // EIO once the last holder of the far end is gone.
    if (n <= 0) return n == 0 || errno != EINTR;
    fRaw.append(buffer, static_cast<size_t>(n));
  }
  return false;
}

int PtySession::Wait() {
  if (fPid <= 0) return -1;
  // The output is read while waiting, so the child never blocks on a
  // full terminal.
  const auto end = std::chrono::steady_clock::now() + kWaitBound;
  bool killed = false;
  while (!Reaped()) {
    if (!killed && std::chrono::steady_clock::now() > end) {
      ADD_FAILURE() << "the child did not end within " << kWaitBound.count()
                    << " s; killed";
      // The loop goes on after the kill, so Reaped still collects the child and the result is
      // normally 137.
      kill(fPid, SIGKILL);
      killed = true;
    }
    ReadSome(50);
  }
  // Output written just before the end may still sit in the terminal, so it is drained before
  // returning.
  while (ReadSome(0)) {
  }
  return fStatus;
}

bool PtySession::ModesRestored() const {
  termios now{};
  return fSlave >= 0 && tcgetattr(fSlave, &now) == 0 && SameModes(now, fModes);
}

}  // namespace qdtest
