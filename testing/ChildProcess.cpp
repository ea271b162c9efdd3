/*
 * Runs a program through fork and execve, drains its output pipes under one deadline and turns its
 * wait status into a number. RunChild hands the pipes' read ends to ReadToEnd, which closes them,
 * and collects the child only after that.
 */
#include "ChildProcess.h"

#include "Wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace qdtest {

std::vector<std::string> ChildEnvironment(
    const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; e++) env.push_back(*e);
  for (const std::string& change : changes) {
    std::string name = change.substr(0, change.find('='));
    // A=1 drops an inherited A=0 and is then added; a bare A only drops it. Comparing with the =
    // included keeps AB=2.
    std::erase_if(env, [&](const std::string& e) {
      return e.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

ExecVectors::ExecVectors(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment) {
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment)
    envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
}

bool ReadToEnd(std::vector<int> fds, std::vector<std::string*> sinks,
               const std::string& what) {
  std::vector<pollfd> polled;
  for (int fd : fds) polled.push_back({fd, POLLIN, 0});
  size_t open = polled.size();
  // One deadline for the whole read, so a child that keeps writing cannot extend it.
  const auto end = std::chrono::steady_clock::now() + kWaitBound;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    if (poll(polled.data(), polled.size(), static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (size_t i = 0; i < polled.size(); i++) {
      // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and the read
      // then returns 0.
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(polled[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(polled[i].fd);
        // poll ignores negative descriptors, so a finished pipe drops out while the indexes still
        // match sinks.
        polled[i].fd = -1;
        open--;
      }
    }
  }
  for (const pollfd& p : polled)
    if (p.fd >= 0) close(p.fd);
  if (open > 0)
    std::fprintf(stderr, "ReadToEnd: %s did not end within %lld s\n",
                 what.c_str(), static_cast<long long>(kWaitBound.count()));
  return open == 0;
}

ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& env,
                     const std::string& cwd) {
  ChildResult result;
  std::vector<std::string> environment = ChildEnvironment(env);
  // Laid out before the fork, so the child needs no allocation before execve.
  ExecVectors exec(argv, environment);

  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    // dup2 leaves close-on-exec off on the copy, so 1 and 2 survive execve while the original pipe
    // ends close.
    dup2(out[1], 1);
    dup2(err[1], 2);
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    // 126 means the folder could not be entered, 127 that execve failed. _exit skips the exit
    // handlers and stdio buffers copied from the parent.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(exec.args[0], exec.args.data(), exec.envp.data());
    _exit(127);
  }
  // While this process held a write end, the pipes would never reach their end.
  close(out[1]);
  close(err[1]);
  if (!ReadToEnd({out[0], err[0]}, {&result.out, &result.err},
                 "the output of " + argv[0]))
    kill(pid, SIGKILL);
  int status = 0;
  WaitChild(pid, &status, argv[0]);
  // Exit status 3 stays 3; death by SIGKILL (9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status)
                                    : 128 + WTERMSIG(status);
  return result;
}

}  // namespace qdtest
