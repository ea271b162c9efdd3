// A program, or a function in a forked child, run on a real pseudo-
// terminal: the child's controlling terminal, and so its /dev/tty, is
// the terminal this side reads and types into.
//
// A descriptor of our own on the terminal's far end keeps the terminal
// and its modes readable after the child is gone. The child is killed
// when the session ends while it still runs. Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <vector>

namespace qdtest {

class PtySession {
 public:
  explicit PtySession(unsigned short columns = 80, unsigned short rows = 24);
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession();

  // Runs the file argv[0] with `env` applied as RunChild applies it.
  bool Start(const std::vector<std::string>& argv,
             const std::vector<std::string>& env = {},
             const std::string& cwd = "");
  // Runs `body` in a forked child, which exits with what it returns. The
  // child's XDG_CONFIG_HOME names a folder that does not exist, and its
  // TERM is `term` (unset for null): by default a terminal that can
  // address its cursor.
  bool Fork(const std::function<int()>& body, const char* term = "xterm");

  // Reads until `text` shows in the output (escape sequences stripped)
  // after the mark, which then moves past it. False when the child ended
  // or the wait bound passed first.
  bool WaitFor(const std::string& text);
  // Reads until `needle` shows in the raw output at or after byte `from`.
  ::testing::AssertionResult WaitForRaw(const std::string& needle,
                                        size_t from = 0);
  void Send(const std::string& keys);
  // Reads until no process holds the terminal any more (the child and
  // whatever it started and left running); false at the wait bound. Our
  // own hold on the terminal is let go first, so ModesRestored() cannot
  // be asked after it.
  bool WaitForClose();
  // Reads to the child's end and collects it: its exit status, or 128 +
  // the signal that ended it. A child still running at the wait bound
  // is killed.
  int Wait();

  // Whether the terminal's modes are back to what a fresh terminal has.
  bool ModesRestored() const;
  pid_t Pid() const { return fPid; }
  int Master() const { return fMaster; }

  // Everything read, raw and with escape sequences stripped.
  const std::string& Raw() const { return fRaw; }
  std::string Text() const;

 private:
  bool Open();
  // False when nothing came within `waitMs`.
  bool ReadSome(int waitMs);
  // Collects the child when it has ended; whether it has.
  bool Reaped();

  const unsigned short fColumns;
  const unsigned short fRows;
  termios fModes{};
  int fMaster = -1;
  int fSlave = -1;
  pid_t fPid = -1;
  bool fReaped = false;
  int fStatus = 0;
  std::string fRaw;
  size_t fMark = 0;  // in Text()
};

// Whether two sets of terminal modes agree in what a display changes:
// the flags and the read settings.
bool SameModes(const termios& a, const termios& b);

// Text with ANSI escape sequences removed; a cursor move becomes a space
// so that it still separates words, a colour change becomes nothing.
std::string StripEscapes(const std::string& raw);

}  // namespace qdtest
