// wait-descendants CMD [ARG...]: runs CMD and ends only when CMD and
// every process it left behind have ended, with CMD's exit status. A
// launcher like `gio launch` starts the program detached and exits at
// once; in a test terminal its end would hang the program up, and the
// test could not tell when the program is done. As the subreaper, this
// process adopts the detached program and waits for it too.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: wait-descendants CMD [ARG...]\n", stderr);
    return 2;
  }
  if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return 125;
  pid_t child = fork();
  if (child < 0) return 125;
  if (child == 0) {
    execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    _exit(127);
  }
  int result = 125;
  for (;;) {
    int status;
    pid_t done = waitpid(-1, &status, 0);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) break;  // ECHILD: nobody is left
    if (done == child)
      result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return result;
}
