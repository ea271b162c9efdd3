/*
 * Runs a program on the far side of a pseudo-terminal and collects what it prints. Start forks the
 * child; after that, output arrives only while a caller is inside WaitFor, WaitForClose or Wait,
 * which pull it through ReadSome into one raw buffer. Searches run on a stripped copy of that
 * buffer, rebuilt at each look, and a mark in it keeps one match from serving twice. Wait collects
 * the child and forgets its pid, so a later call returns -1.
 */
#include "PtySession.h"

#include "ChildProcess.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

// Cursor moves become a space and colour codes vanish: "a", ESC, "[2;5Hb" gives "a b", while ESC,
// "[31mred" gives "red".
std::string StripEscapes(const std::string& raw) {
  std::string out;
  for (size_t i = 0; i < raw.size(); i++) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c != 0x1b) {
      // Tabs and other control characters are dropped, and a carriage return counts as a line
      // break, so "\r\n" yields two newlines.
      if (c >= 0x20 || c == '\n') out += raw[i];
      else if (c == '\r') out += '\n';
      continue;
    }
    // A lone escape byte at the end has nothing after it to classify.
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
      i++;
    }
    out += ' ';  // cursor moves separate words
  }
  return out;
}

// Wait still reads the terminal, so the descriptor is closed only after it.
PtySession::~PtySession() {
  if (fPid > 0) {
    kill(fPid, SIGKILL);
    Wait();
  }
  if (fMaster >= 0) close(fMaster);
}

bool PtySession::Start(const std::vector<std::string>& argv,
                       const std::vector<std::string>& env,
                       const std::string& cwd) {
  // Built before the fork, leaving the child only chdir and execve to do.
  std::vector<std::string> environment = ChildEnvironment(env);
  ExecVectors exec(argv, environment);

  struct winsize size = {};
  size.ws_row = 24;
  size.ws_col = 80;
  fPid = forkpty(&fMaster, nullptr, nullptr, &size);
  if (fPid < 0) return false;
  if (fPid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    // execve does not search PATH, so the first argument has to be a path to the program.
    execve(exec.args[0], exec.args.data(), exec.envp.data());
    _exit(127);
  }
  return true;
}

// True means carry on, even when the timeout passed with no data; callers therefore keep their own
// deadline. False means that the terminal can deliver no more.
bool PtySession::ReadSome(int timeoutMs) {
  pollfd fd = {fMaster, POLLIN, 0};
  int ready = poll(&fd, 1, timeoutMs);
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char buffer[4096];
  ssize_t n = read(fMaster, buffer, sizeof buffer);
  if (n <= 0) return n < 0 && errno == EINTR;  // EIO: the child is gone
  fRaw.append(buffer, static_cast<size_t>(n));
  return true;
}

std::string PtySession::Text() const { return StripEscapes(fRaw); }

bool PtySession::WaitFor(const std::string& text) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string seen = Text();
    size_t at = seen.find(text, fMark);
    if (at != std::string::npos) {
      // A match at 10 for a two-letter text moves the mark to 12, so waiting for the same text
      // again needs a new occurrence.
      fMark = at + text.size();
      return true;
    }
    if (!ReadSome(100)) return false;
  }
  return false;
}

bool PtySession::WaitForClose() {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < deadline)
    if (!ReadSome(100)) return true;
  return false;
}

void PtySession::Send(const std::string& keys) {
  ssize_t n = write(fMaster, keys.data(), keys.size());
  (void)n;
}

int PtySession::Wait() {
  if (fPid <= 0) return -1;
  // The output is read while waiting, so the child never blocks on a full
  // terminal; a child that hangs is killed after five minutes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(fPid, &status, WNOHANG);
    if (done == fPid) break;
    if (std::chrono::steady_clock::now() > deadline) kill(fPid, SIGKILL);
    // With the terminal closed there is no output left to block on, so a blocking waitpid is
    // enough.
    if (!ReadSome(100)) {
      while (waitpid(fPid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
  }
  for (;;) {  // what is left in the terminal
    pollfd fd = {fMaster, POLLIN, 0};
    // The zero timeout takes only what is already there; a background process may hold the
    // terminal open long after the child ended.
    if (poll(&fd, 1, 0) <= 0 || !(fd.revents & POLLIN)) break;
    char buffer[4096];
    ssize_t n = read(fMaster, buffer, sizeof buffer);
    if (n <= 0) break;
    fRaw.append(buffer, static_cast<size_t>(n));
  }
  fPid = -1;
  // A child ended by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
