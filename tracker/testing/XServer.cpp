#include "XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

XServer::XServer() {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  fPid = fork();
  if (fPid == 0) {
    dup2(pipeFds[1], 3);  // dup2 clears close-on-exec
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24",
           "-nolisten", "tcp", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  // Xvfb writes the number once it accepts connections; the bound guards
  // against a hang only.
  std::string number;
  pollfd fd = {pipeFds[0], POLLIN, 0};
  while (fPid > 0 && poll(&fd, 1, 120000) > 0) {
    char c;
    ssize_t n = read(pipeFds[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    number += c;
  }
  close(pipeFds[0]);
  if (!number.empty()) fName = ":" + number;
}

XServer::~XServer() {
  if (fPid <= 0) return;
  // A server still starting up may miss the SIGTERM: then it is killed.
  kill(fPid, SIGTERM);
  for (int i = 0; i < 500; i++) {
    if (waitpid(fPid, nullptr, WNOHANG) == fPid) return;
    usleep(10000);
  }
  kill(fPid, SIGKILL);
  while (waitpid(fPid, nullptr, 0) < 0 && errno == EINTR) {
  }
}
