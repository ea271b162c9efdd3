#include "XvfbServer.h"

#include "X11Probe.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BPrivate::testing {

namespace {

// The child only makes async-signal-safe calls: other threads (the
// display's) may hold locks at the fork.
pid_t Spawn(const std::vector<std::string>& argv, int keepFd = -1) {
  std::vector<char*> args;
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Nothing else of ours goes with it (a death test's pipe held open by
  // a server would keep the test waiting).
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
  int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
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

}  // namespace

bool HaveProgram(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

int RunProgram(const std::vector<std::string>& argv) {
  pid_t pid = Spawn(argv);
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::unique_ptr<XvfbServer> XvfbServer::Start(bool withWindowManager,
                                              std::string* error) {
  std::unique_ptr<XvfbServer> server(new XvfbServer);
  // Children (twm, xdotool) must not touch the user's settings either.
  char configHome[] = "/tmp/x11-test-config-XXXXXX";
  if (mkdtemp(configHome) != nullptr) {
    server->fConfigHome = configHome;
    setenv("XDG_CONFIG_HOME", configHome, 1);
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return nullptr;
  }
  server->fServer = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]),
                           "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                           "-noreset"},
                          fds[1]);
  close(fds[1]);
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  char c;
  // Xvfb writes the display number and a line feed once it listens. The
  // bound only guards against a server that never does.
  constexpr int kHangGuardMs = 120000;
  while (poll(&wait, 1, kHangGuardMs) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
    number.push_back(c);
  close(fds[0]);
  if (number.empty()) {
    *error = "Xvfb did not start";
    return nullptr;
  }
  server->fName = ":" + number;
  setenv("DISPLAY", server->fName.c_str(), 1);
  if (withWindowManager && !server->StartWindowManager(error)) return nullptr;
  return server;
}

bool XvfbServer::StartWindowManager(std::string* error) {
  if (!HaveProgram("twm")) {
    *error = "twm is not installed";
    return false;
  }
  fWindowManager = Spawn({"twm"});
  // The manager is at work once it reparents a window of ours.
  X11Probe probe;
  bool managed = probe.IsOpen() && probe.WaitForWindowManager();
  if (!managed) *error = "twm did not take over the screen";
  return managed;
}

XvfbServer::~XvfbServer() {
  Stop(fWindowManager);
  Stop(fServer);
  if (!fConfigHome.empty()) rmdir(fConfigHome.c_str());
}

}  // namespace BPrivate::testing
