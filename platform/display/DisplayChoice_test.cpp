// Choosing the process's display from BE_DISPLAY. Each case runs in a
// child process, since the display is made once per process. And the
// host's filter over every alert's words.
#include "interface/Display.h"

#include "display/DisplayObserver.h"
#include "display/AlertTextFilter.h"
#include "ChildProcess.h"
#include "ScopedRecordingDisplay.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <cerrno>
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
    alert.title = "Title";
    alert.text = "First line\nsecond \x1b[2J line\n\n";
    alert.buttons = {"No", "OK"};
    const int32 answer = BPrivate::TheDisplay().RunAlert(alert);
    ::_exit(answer + 1);
  }
  ::close(errors[1]);
  Outcome outcome;
  qdtest::ReadToEnd({errors[0]}, {&outcome.stderrText}, "the child's stderr");
  int status = 0;
  qdtest::WaitChild(pid, &status, "the child that chose a display");
  if (WIFEXITED(status)) outcome.answer = WEXITSTATUS(status) - 1;
  return outcome;
}

// What the none display writes for the alert above: every alert is seen
// by whoever reads standard error, and so is that nobody answered it.
// Each line of the display's own starts with the program's name.
const std::string kWho = std::string(program_invocation_short_name) + ": ";
const std::string kAlertLines =
    kWho + "alert \"Title\", with no display to answer it on:\n"
    "    First line\n"
    "    second \\x1b[2J line\n"
    "    [No] [OK]\n" +
    kWho + "nobody answered; no button was chosen\n";

TEST(DisplaySelectionTest, NamedUnknownOrUnopenableDisplays) {
  struct Case {
    const char* name;
    const char* beDisplay;
    const char* x11;
    std::string error;  // the one line before the alert, or "" for none
  };
  const std::vector<Case> cases = {
      {"none", "none", nullptr, ""},
      {"unknown name", "vga", nullptr,
       kWho + "unknown BE_DISPLAY \"vga\" (use x11, terminal or none); no display\n"},
      {"unknown name that holds an escape", "v\x1b[2J", nullptr,
       kWho + "unknown BE_DISPLAY \"v\\x1b[2J\" (use x11, terminal or none); "
       "no display\n"},
      {"terminal without a terminal", "terminal", nullptr,
       kWho + "cannot open the terminal display: /dev/tty: "},
      {"x11 without a server", "x11", ":999",
       kWho + "cannot open the x11 display: "},
      {"x11 named with an escape", "x11", ":9\x1b[2J",
       kWho + "cannot open the x11 display: cannot connect to the X server "
       "':9\\x1b[2J'\n"},
      {"unset, nothing there: none", nullptr, nullptr, ""},
      {"unset, a dead server: none, without an error", nullptr, ":999", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = Select(c.beDisplay, c.x11);
    EXPECT_EQ(outcome.answer, -1);  // the none display dismisses alerts
    const std::string& err = outcome.stderrText;
    size_t lineEnd = c.error.empty() ? 0 : err.find('\n') + 1;
    EXPECT_EQ(err.substr(0, lineEnd).rfind(c.error, 0), 0u) << err;
    EXPECT_EQ(err.substr(lineEnd), kAlertLines) << err;
  }
}

}  // namespace

// The host's filter sees an alert's title and text, each on its own, and
// the display shows what it made of them; the buttons stay as they were,
// and an empty filter leaves the words alone again.
TEST(AlertTextFilterTest, EveryDisplayShowsTheFilteredWords) {
  struct Case {
    const char* what;
    BPrivate::AlertTextFilter filter;
    std::string title, text;
  } cases[] = {
      {"a filter", [](const std::string& s) { return "<" + s + ">"; },
       "<Title>", "<Remove a\nb?>"},
      {"none again", nullptr, "Title", "Remove a\nb?"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    BPrivate::ScopedRecordingDisplay display;
    BPrivate::SetAlertTextFilter(std::move(c.filter));
    BPrivate::AlertModel alert;
    alert.title = "Title";
    alert.text = "Remove a\nb?";
    alert.buttons = {"Cancel", "Remove"};
    BPrivate::RunAlertOnTheDisplay(alert);
    ASSERT_EQ(display->CountAlerts(), 1);
    const BPrivate::AlertModel shown = display->Alerts()[0].alert;
    EXPECT_EQ(shown.title, c.title);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.buttons, alert.buttons);
  }
  BPrivate::SetAlertTextFilter(nullptr);
}
