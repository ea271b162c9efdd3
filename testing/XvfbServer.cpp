#include "XvfbServer.h"

#include "Wait.h"
#include "X11Probe.h"

#include "support/SearchPath.h"

#include <X11/Xutil.h>

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace qdtest {

namespace {

// Starts `argv` with stdin and stdout on /dev/null and stderr into the
// file `errors` (none: /dev/null). Everything in the child up to exec is
// async-signal-safe: other threads (a display's) may hold locks at the
// fork. `keepFd` is the one descriptor of ours the program inherits.
pid_t Spawn(const std::vector<std::string>& argv,
            const std::string& errors = "", int keepFd = -1) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const char* errorPath = errors.empty() ? "/dev/null" : errors.c_str();
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Nothing else of ours goes with it (a death test's pipe held open by
  // a server would keep the test waiting).
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
  int null = open("/dev/null", O_RDWR);
  int err = open(errorPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(err >= 0 ? err : null, STDERR_FILENO);
  execvp(args[0], args.data());
  _exit(127);
}

// The X server can miss a SIGTERM that comes just before it goes to
// sleep (it then sleeps until a client speaks), so the signal is sent
// again until the server is gone, and after two seconds SIGKILL is.
void Stop(pid_t pid) {
  if (pid <= 0) return;
  for (int tries = 0; tries < 40; ++tries) {
    kill(pid, SIGTERM);
    for (int i = 0; i < 5; ++i) {
      if (waitpid(pid, nullptr, WNOHANG) == pid) return;
      usleep(10000);
    }
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// How a program that has ended ended, then what it wrote on stderr (the
// last lines, where the reason is).
std::string Ended(const std::string& program, int status,
                  const std::string& errors) {
  std::string said =
      WIFEXITED(status)
          ? program + " exited with status " + std::to_string(WEXITSTATUS(status))
          : program + " was ended by signal " + std::to_string(WTERMSIG(status));
  std::string text = ReadFile(errors);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  constexpr size_t kTail = 1500;
  if (text.size() > kTail) text = "..." + text.substr(text.size() - kTail);
  return text.empty() ? said + " and wrote nothing on stderr"
                      : said + ": " + text;
}

}  // namespace

namespace {

// The PATH a program is looked up in: the test's own, or the usual one.
std::string SearchedPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "/usr/bin:/bin";
}

// Says which PATH was searched, so that a program missing from a test's
// environment is told apart from one missing from the machine.
std::string NotInstalled(const std::string& program) {
  return program + " is not installed (not on PATH " + SearchedPath() + ")";
}

}  // namespace

bool HaveProgram(const std::string& program) {
  const std::string path = SearchedPath();
  for (std::string_view dir : BPrivate::SearchPathEntries(path)) {
    const std::string candidate = std::string(dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
  }
  return false;
}

int RunProgram(const std::vector<std::string>& argv) {
  pid_t pid = Spawn(argv);
  if (pid < 0) return -1;
  int status = 0;
  if (!WaitChild(pid, &status, argv[0])) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<XvfbServer> XvfbServer::Start(bool withWindowManager,
                                              std::string* error) {
  std::unique_ptr<XvfbServer> server(new XvfbServer);
  server->fScratch.Folder("config");
  setenv("XDG_CONFIG_HOME", server->fScratch.Path("config").c_str(), 1);
  if (!server->StartServer(error)) return nullptr;
  setenv("DISPLAY", server->fName.c_str(), 1);
  if (withWindowManager && !server->StartWindowManager(error)) return nullptr;
  return server;
}

bool XvfbServer::StartServer(std::string* error) {
  if (!HaveProgram("Xvfb")) {
    *error = NotInstalled("Xvfb");
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return false;
  }
  const std::string errors = fScratch.Path("Xvfb.err");
  fServer = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                   "0", "1024x768x24", "-nolisten", "tcp"},
                  errors, fds[1]);
  close(fds[1]);
  // Xvfb writes the display number and a line feed once it listens. Only
  // it holds the pipe's other end, so its exit ends the read at once.
  std::string number;
  pollfd ready{fds[0], POLLIN, 0};
  const int boundMs = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(kWaitBound).count());
  char c;
  while (poll(&ready, 1, boundMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    number.push_back(c);
  close(fds[0]);
  if (!number.empty()) {
    fName = ":" + number;
    return true;
  }
  int status = 0;
  if (fServer > 0 && waitpid(fServer, &status, WNOHANG) == fServer) {
    fServer = -1;
    *error = Ended("Xvfb", status, errors);
  } else {
    *error = "Xvfb did not name its display within " +
             std::to_string(kWaitBound.count()) + " s";
  }
  return false;
}

bool XvfbServer::StartWindowManager(std::string* error) {
  if (!HaveProgram("twm")) {
    *error = NotInstalled("twm");
    return false;
  }
  const std::string errors = fScratch.Path("twm.err");
  fWindowManager = Spawn({"twm"}, errors);
  X11Probe probe(fName.c_str());
  if (!probe.IsOpen()) {
    *error = "cannot connect to " + fName;
    return false;
  }
  // The manager is at work once it reparents a window of ours, placed by
  // us so that twm does not wait for the user to place it.
  ::Display* display = probe.Connection();
  Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0,
                                      0, 10, 10, 0, 0, 0);
  XSizeHints hints{};
  hints.flags = USPosition | PPosition;
  XSetWMNormalHints(display, window, &hints);
  XMapWindow(display, window);
  XSync(display, False);
  bool ended = false;
  const bool managed = WaitUntil(
      [&] {
        int status = 0;
        if (waitpid(fWindowManager, &status, WNOHANG) == fWindowManager) {
          fWindowManager = -1;
          *error = Ended("twm", status, errors);
          ended = true;
        }
        return ended || probe.IsReparented(window);
      },
      "twm to take over the screen") && !ended;
  if (!managed && !ended)
    *error = "twm did not take over the screen within " +
             std::to_string(kWaitBound.count()) + " s";
  XDestroyWindow(display, window);
  XSync(display, False);
  return managed;
}

XvfbServer::~XvfbServer() {
  Stop(fWindowManager);
  Stop(fServer);
}

}  // namespace qdtest
