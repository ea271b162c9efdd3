// Test helper: a program run in a real pseudo-terminal, so /dev/tty is
// the terminal this side reads and types into.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class PtySession {
 public:
  PtySession() = default;
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession();

  // `env` as RunChild takes it.
  bool Start(const std::vector<std::string>& argv,
             const std::vector<std::string>& env, const std::string& cwd = "");

  // Reads until `text` shows in the output after the mark (escape
  // sequences stripped), which then moves past it. False when the program
  // ended or two minutes passed first: a guard against hangs only.
  bool WaitFor(const std::string& text);
  void Send(const std::string& keys);
  // Reads until no process holds the terminal any more (the program and
  // whatever it started and left running), or two minutes passed.
  bool WaitForClose();
  // Reads to the end and collects the exit status (128 + signal).
  int Wait();
  pid_t Pid() const { return fPid; }

  // Everything read, raw and with escape sequences stripped.
  const std::string& Raw() const { return fRaw; }
  std::string Text() const;

 private:
  bool ReadSome(int timeoutMs);

  int fMaster = -1;
  pid_t fPid = -1;
  std::string fRaw;
  size_t fMark = 0;  // in Text()
};

// Text with ANSI escape sequences removed.
std::string StripEscapes(const std::string& raw);
