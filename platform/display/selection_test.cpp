// Choosing the process's display from BE_DISPLAY. Each case runs in a
// child process, since the display is made once per process.
#include "display/Display.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
  int answer = -2;     // what an alert got
  std::string stderrText;
};

// Runs TheDisplay() in a child with no terminal and the environment set.
Outcome Select(const char* beDisplay, const char* x11) {
  int errors[2];
  if (::pipe(errors) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // no controlling terminal: /dev/tty does not open
    ::dup2(errors[1], STDERR_FILENO);
    ::close(errors[0]);
    if (beDisplay != nullptr) {
      ::setenv("BE_DISPLAY", beDisplay, 1);
    } else {
      ::unsetenv("BE_DISPLAY");
    }
    if (x11 != nullptr) {
      ::setenv("DISPLAY", x11, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
    BPrivate::AlertModel alert;
    alert.buttons = {"OK"};
    const int32 answer = BPrivate::TheDisplay().RunAlert(alert);
    ::_exit(answer + 1);
  }
  ::close(errors[1]);
  Outcome outcome;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(errors[0], buffer, sizeof buffer)) > 0)
    outcome.stderrText.append(buffer, static_cast<size_t>(n));
  ::close(errors[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.answer = WEXITSTATUS(status) - 1;
  return outcome;
}

TEST(DisplaySelectionTest, NamedUnknownOrUnopenableDisplays) {
  struct Case {
    const char* name;
    const char* beDisplay;
    const char* x11;
    const char* error;  // the one line expected, or "" for none
  };
  const std::vector<Case> cases = {
      {"none is quiet", "none", nullptr, ""},
      {"unknown name", "vga", nullptr,
       "be: unknown BE_DISPLAY \"vga\" (use x11, terminal or none); no display\n"},
      {"terminal without a terminal", "terminal", nullptr,
       "be: cannot open the terminal display: /dev/tty: "},
      {"x11 without a server", "x11", ":999", "be: cannot open the x11 display: "},
      {"unset, nothing there: none, quietly", nullptr, nullptr, ""},
      {"unset, a dead server: none, quietly", nullptr, ":999", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Select(c.beDisplay, c.x11);
    EXPECT_EQ(outcome.answer, -1);  // the none display dismisses alerts
    if (*c.error == '\0') {
      EXPECT_EQ(outcome.stderrText, "");
    } else {
      EXPECT_EQ(outcome.stderrText.rfind(c.error, 0), 0u) << outcome.stderrText;
      // One line.
      EXPECT_EQ(outcome.stderrText.find('\n'), outcome.stderrText.size() - 1);
    }
  }
}

}  // namespace
