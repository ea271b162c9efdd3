// The terminal display driven through a real pseudo-terminal: the child
// made by forkpty has the pty as its controlling terminal, so its
// /dev/tty is the pty; the test reads what it draws and types keys.
#include <AppDefs.h>
#include <OS.h>
#include <StatusBar.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include "display/Displays.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using BPrivate::AlertModel;

namespace {

// Bounds a wait for output so a broken test fails instead of hanging: a
// hang guard, far beyond any sane run also under a sanitizer; nothing is
// asserted about how long anything takes.
constexpr auto kHangGuard = std::chrono::seconds(120);

termios DefaultModes() {
  int master, slave;
  termios modes{};
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) {
    ::tcgetattr(slave, &modes);
    ::close(master);
    ::close(slave);
  }
  return modes;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
         a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
         a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// A child running `body` on a pty; its exit status is the result. TERM
// is `term` there (unset for null): a terminal that can address its
// cursor unless a test says otherwise.
class PtyChild {
 public:
  explicit PtyChild(std::function<int()> body, unsigned short columns = 80,
                    unsigned short rows = 24, const char* term = "xterm")
      : fModes(DefaultModes()) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    fPid = ::forkpty(&fMaster, nullptr, &fModes, &size);
    if (fPid == 0) {
      ::setenv("XDG_CONFIG_HOME", "/nonexistent-config", 1);
      if (term != nullptr) {
        ::setenv("TERM", term, 1);
      } else {
        ::unsetenv("TERM");
      }
      ::_exit(body());
    }
    // A slave descriptor of our own keeps the pty, and its modes, readable
    // after the child is gone.
    if (fPid > 0) fSlave = ::open(::ptsname(fMaster), O_RDWR | O_NOCTTY);
  }
  ~PtyChild() {
    if (fPid > 0 && !fReaped) {
      ::kill(fPid, SIGKILL);
      ::waitpid(fPid, nullptr, 0);
    }
    if (fMaster >= 0) ::close(fMaster);
    if (fSlave >= 0) ::close(fSlave);
  }

  bool Started() const { return fPid > 0 && fSlave >= 0; }

  // Reads until `needle` has been seen after `from`; false, saying so,
  // at the hang guard.
  ::testing::AssertionResult WaitFor(const std::string& needle,
                                     size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + kHangGuard;
    while (fScreen.find(needle, from) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end)
        return ::testing::AssertionFailure()
               << "no \"" << needle << "\" on the screen within the hang "
               << "guard (not a timing check: it never came)";
      ReadSome(100);
    }
    return ::testing::AssertionSuccess();
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(::write(fMaster, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

  // Waits for the child and reads what is left; its wait status.
  int Finish() {
    int status = 0;
    while (::waitpid(fPid, &status, WNOHANG) == 0) ReadSome(50);
    fReaped = true;
    while (ReadSome(0)) {
    }
    return status;
  }

  bool ModesRestored() const {
    termios now{};
    return ::tcgetattr(fSlave, &now) == 0 && SameModes(now, fModes);
  }

  const std::string& Screen() const { return fScreen; }
  pid_t Pid() const { return fPid; }
  int Master() const { return fMaster; }

 private:
  // False when nothing came within `waitMs`.
  bool ReadSome(int waitMs) {
    pollfd ready{fMaster, POLLIN, 0};
    if (::poll(&ready, 1, waitMs) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(fMaster, buffer, sizeof buffer);
    if (n <= 0) return false;
    fScreen.append(buffer, static_cast<size_t>(n));
    return true;
  }

  termios fModes;
  pid_t fPid = -1;
  int fMaster = -1;
  int fSlave = -1;
  bool fReaped = false;
  std::string fScreen;
};

// Runs one alert on a fresh terminal display; exits with index + 1.
int AlertChild(const AlertModel& alert) {
  std::string error;
  std::unique_ptr<BPrivate::Display> display =
      BPrivate::OpenTerminalDisplay(&error);
  if (display == nullptr) return 100;
  const int32 chosen = display->RunAlert(alert);
  display.reset();
  return chosen + 1;
}

AlertModel Alert(std::vector<std::string> buttons) {
  AlertModel alert;
  alert.title = "Quelldrop";
  alert.text = "Are you sure you want to remove notes.txt?";
  alert.buttons = std::move(buttons);
  alert.type = B_STOP_ALERT;
  return alert;
}

constexpr const char* kHint = "Esc dismisses";

TEST(TerminalAlertTest, KeysChooseButtons) {
  struct Case {
    const char* name;
    std::vector<std::string> buttons;
    std::string keys;
    int32 expected;
  };
  const std::string left = "\x1b[D", right = "\x1b[C", up = "\x1b[A",
                    down = "\x1b[B";
  const std::vector<std::string> two = {"Cancel", "Remove"};
  const std::vector<std::string> three = {"Order", "Homepage", "Close"};
  const std::vector<Case> cases = {
      {"first letter", two, "c", 0},
      {"first letter, upper case", two, "R", 1},
      {"digit 1", two, "1", 0},
      {"digit 2", two, "2", 1},
      {"digit 3 of three", three, "3", 2},
      {"a digit past the buttons is ignored", two, "3\r", 1},
      {"Enter alone: the default, the last", two, "\r", 1},
      {"Tab wraps to the first", two, "\t\r", 0},
      {"left arrow", two, left + "\r", 0},
      {"left then right", two, left + right + "\r", 1},
      {"up arrow", three, up + "\r", 1},
      {"down arrow wraps", three, down + "\r", 0},
      {"letter of three", three, "h", 1},
      {"Escape: none", two, "\x1b", -1},
      {"Space: the focused one", two, left + " ", 0},
      {"an accented initial", {"\u00C9diter", "Fermer"}, "\u00E9", 0},
      {"shared initials are not shortcuts", {"Remove", "Rename"}, "r\r", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AlertModel alert = Alert(c.buttons);
    PtyChild child([&] { return AlertChild(alert); });
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitFor(kHint));
    child.Type(c.keys);
    const int status = child.Finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) - 1, c.expected);
    EXPECT_TRUE(child.ModesRestored());
    // The region is cleared and the cursor shown again.
    const std::string& screen = child.Screen();
    EXPECT_NE(screen.rfind("\x1b[J"), std::string::npos);
    EXPECT_GT(screen.rfind("\x1b[?25h"), screen.rfind("\x1b[?25l"));
  }
}

TEST(TerminalAlertTest, DrawsTheQuestionTitleAndButtonsHighlightingTheDefault) {
  const AlertModel alert = Alert({"Cancel", "Remove"});
  PtyChild child([&] { return AlertChild(alert); });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor(kHint));
  const std::string& screen = child.Screen();
  EXPECT_NE(screen.find("Quelldrop"), std::string::npos);
  EXPECT_NE(screen.find("Are you sure you want to remove notes.txt?"),
            std::string::npos);
  // Reverse video around the default button, the initial underlined.
  EXPECT_NE(screen.find("\x1b[7m[ \x1b[4mR\x1b[24memove ]\x1b[27m"),
            std::string::npos);
  EXPECT_NE(screen.find("[ \x1b[4mC\x1b[24mancel ]"), std::string::npos);
  child.Type("\x1b");
  child.Finish();
}

TEST(TerminalAlertTest, NamesHoldingEscapeSequencesAreDrawnHarmlessly) {
  const std::string evil = "\x1b]0;pwned\x07\x1b[2J\x9b" "31m\xff\xfe";
  AlertModel alert = Alert({"Cancel", evil});
  alert.title = evil;
  alert.text = "Remove " + evil + "?";
  PtyChild child([&] { return AlertChild(alert); });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor(kHint));
  child.Type("\x1b");
  child.Finish();
  const std::string& screen = child.Screen();
  EXPECT_NE(screen.find("pwned"), std::string::npos);
  EXPECT_EQ(screen.find("\x1b]"), std::string::npos);
  EXPECT_EQ(screen.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(screen.find('\x07'), std::string::npos);
  EXPECT_EQ(screen.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(screen.find('\xff'), std::string::npos);
  // Every escape the display wrote is one of its own few.
  for (size_t at = screen.find('\x1b'); at != std::string::npos;
       at = screen.find('\x1b', at + 1)) {
    const char next = at + 1 < screen.size() ? screen[at + 1] : '\0';
    EXPECT_TRUE(next == '[' || next == '7' || next == '8' || next == 'D')
        << "at " << at;
  }
}

TEST(TerminalAlertTest, SigtermDuringAnAlertGivesTheTerminalBack) {
  const AlertModel alert = Alert({"Cancel", "Remove"});
  PtyChild child([&] { return AlertChild(alert); });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor(kHint));
  EXPECT_FALSE(child.ModesRestored());  // raw while asking
  ASSERT_EQ(::kill(child.Pid(), SIGTERM), 0);
  const int status = child.Finish();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(child.ModesRestored());
  const std::string& screen = child.Screen();
  EXPECT_GT(screen.rfind("\x1b[?25h"), screen.rfind("\x1b[?25l"));
}

// Plays the shell: runs the alert in a foreground job of its own (a
// session leader's own group is orphaned, and the kernel would drop a
// stop sent to it), and when the job stops, says on the tty whether the
// modes are back as before, then continues it. Exits as the job did.
int JobControlChild(const AlertModel& alert) {
  termios before{};
  if (::tcgetattr(STDIN_FILENO, &before) != 0) return 103;
  const pid_t job = ::fork();
  if (job < 0) return 104;
  if (job == 0) {
    ::setpgid(0, 0);
    ::signal(SIGTTOU, SIG_IGN);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::signal(SIGTTOU, SIG_DFL);
    ::_exit(AlertChild(alert));
  }
  ::setpgid(job, job);
  int status = 0;
  while (::waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {
    termios now{};
    const bool back = ::tcgetattr(STDIN_FILENO, &now) == 0 &&
                      SameModes(now, before);
    const std::string said = back ? "[stopped: modes back]\r\n"
                                  : "[stopped: modes raw]\r\n";
    if (::write(STDOUT_FILENO, said.data(), said.size()) < 0) return 105;
    ::kill(job, SIGCONT);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 106;
}

TEST(TerminalAlertTest, CtrlZDuringAnAlertGivesTheTerminalBackUntilContinued) {
  const AlertModel alert = Alert({"Cancel", "Remove"});
  PtyChild child([&] { return JobControlChild(alert); });
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor(kHint));
  child.Type("\x1a");  // Ctrl-Z: the line discipline stops the job
  ASSERT_TRUE(child.WaitFor("[stopped: "));
  const std::string& screen = child.Screen();
  const size_t stopped = screen.find("[stopped: ");
  EXPECT_EQ(screen.find("[stopped: modes back]"), stopped);
  // The region was cleared and the cursor shown before the stop.
  EXPECT_GT(screen.rfind("\x1b[?25h", stopped),
            screen.rfind("\x1b[?25l", stopped));
  // Continued: the alert is drawn again and still answers.
  ASSERT_TRUE(child.WaitFor(kHint, stopped));
  child.Type("c");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status) - 1, 0);
  EXPECT_TRUE(child.ModesRestored());
}

// Waits for a line typed by the parent. It polls first: unlike a read, a
// poll is never restarted after a signal, so SIGWINCH reaches its handler
// here also under a sanitizer that runs handlers when the interrupted
// call returns.
int WaitForALine() {
  pollfd typed{STDIN_FILENO, POLLIN, 0};
  while (::poll(&typed, 1, -1) < 0 && errno == EINTR) {
  }
  char line[16];
  return ::read(STDIN_FILENO, line, sizeof line) > 0 ? 0 : 101;
}

// In a child: installs a terminal display on the pty in place of
// `*previous` and makes a window shaped as the progress window, not yet
// shown; null when there is no terminal.
BWindow* WindowOnTheTerminal(const char* title,
                             std::unique_ptr<BPrivate::Display>* previous) {
  std::string error;
  std::unique_ptr<BPrivate::Display> display =
      BPrivate::OpenTerminalDisplay(&error);
  if (display == nullptr) return nullptr;
  *previous = BPrivate::SetDisplay(std::move(display));
  return new BWindow(BRect(100, 100, 300, 160), title, B_TITLED_WINDOW,
                     0x62);
}

// Quits `window` and waits until its thread is gone.
void Close(BWindow* window) {
  const thread_id thread = window->Thread();
  window->PostMessage(B_QUIT_REQUESTED);
  wait_for_thread(thread, nullptr);
}

// A progress-like window on the terminal display: shown with a label and
// a half-full bar, then, once the parent has seen it and typed a line,
// closed.
int WindowChild() {
  std::unique_ptr<BPrivate::Display> previous;
  BWindow* window = WindowOnTheTerminal("Quelldrop", &previous);
  if (window == nullptr) return 100;
  auto* main = new BView(BRect(0, 0, 400, 400), "main", B_FOLLOW_ALL_SIDES,
                         B_NAVIGABLE);
  main->AddChild(new BStringView(BRect(5, 0, 65, 20), "caption",
                                 "Removing\u2026"));
  main->AddChild(new BStringView(BRect(65, 0, 195, 20), "filename",
                                 "notes\x1b[2J.txt"));
  auto* bar = new BStatusBar(BRect(5, 20, 195, 40), "removal progress");
  bar->SetMaxValue(4);
  bar->Update(2);
  main->AddChild(bar);
  window->AddChild(main);
  window->Show();
  if (WaitForALine() != 0) return 101;
  Close(window);
  // The display drops the closed window on its own thread; the parent
  // says when the region is gone.
  if (WaitForALine() != 0) return 102;
  BPrivate::SetDisplay(std::move(previous));  // ends the terminal display
  return 0;
}

constexpr int kFlood = 20000;

// A flood of label and bar changes; the last one must reach the screen.
int FloodChild() {
  std::unique_ptr<BPrivate::Display> previous;
  BWindow* window = WindowOnTheTerminal("Flood", &previous);
  if (window == nullptr) return 100;
  auto* label = new BStringView(BRect(5, 0, 195, 20), "filename", "");
  auto* bar = new BStatusBar(BRect(5, 20, 195, 40), "removal progress");
  bar->SetMaxValue(kFlood);
  window->AddChild(label);
  window->AddChild(bar);
  window->Show();
  window->Lock();
  for (int i = 1; i <= kFlood; ++i) {
    label->SetText(("entry " + std::to_string(i)).c_str());
    bar->Update(1);
  }
  window->Unlock();
  const int typed = WaitForALine();
  Close(window);
  BPrivate::SetDisplay(std::move(previous));
  return typed;
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos;
       at = text.find(piece, at + 1))
    ++count;
  return count;
}

TEST(TerminalWindowTest, AFloodIsDrawnInFewFramesEndingWithTheLastChange) {
  PtyChild child(FloodChild);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor("entry " + std::to_string(kFlood) + " "));
  ASSERT_TRUE(child.WaitFor("100%"));
  child.Type("\n");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Frames are drawn at the display's rate, not one per change.
  const size_t frames = Count(child.Screen(), "Flood");
  EXPECT_GE(frames, 1u);
  EXPECT_LT(frames, static_cast<size_t>(kFlood / 20));
}

TEST(TerminalWindowTest, WindowIsDrawnRedrawnAfterAResizeAndCleared) {
  PtyChild child(WindowChild);
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor(" 50%"));
  const std::string& screen = child.Screen();
  EXPECT_NE(screen.find("Quelldrop"), std::string::npos);
  EXPECT_NE(screen.find("Removing\u2026"), std::string::npos);
  EXPECT_NE(screen.find("notes\uFFFD[2J.txt"), std::string::npos);
  EXPECT_NE(screen.find("\u2588"), std::string::npos);  // filled cells
  EXPECT_NE(screen.find("\u2591"), std::string::npos);  // empty cells

  const size_t before = screen.size();
  winsize narrow{};
  narrow.ws_row = 24;
  narrow.ws_col = 30;
  ASSERT_EQ(::ioctl(child.Master(), TIOCSWINSZ, &narrow), 0);
  ASSERT_TRUE(child.WaitFor(" 50%", before));
  // Every line of the redraw fits the narrower terminal.
  const std::string redraw = screen.substr(before);
  size_t top = redraw.find("\u250C");
  ASSERT_NE(top, std::string::npos);
  const size_t corner = redraw.find("\u2510", top);
  ASSERT_NE(corner, std::string::npos);
  EXPECT_LE((corner - top) / 3, 30u);  // box-drawing cells are 3 bytes

  child.Type("\n");
  ASSERT_TRUE(child.WaitFor("\x1b[?25h", screen.rfind("\u2588")));
  child.Type("\n");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const size_t lastBar = screen.rfind("\u2588");
  EXPECT_GT(screen.rfind("\x1b[J"), lastBar);
  EXPECT_GT(screen.rfind("\x1b[?25h"), lastBar);
  EXPECT_TRUE(child.ModesRestored());
}

// Terminals that cannot move the cursor get plain lines: the alert's
// text, its buttons and keys, and after each key that moves the focus
// only the line saying what Enter chooses; not one escape byte.
TEST(TerminalPlainTest, AlertsArePlainLinesAnsweredByTheSameKeys) {
  struct Case {
    const char* term;
    std::string keys;
    int32 expected;
  } cases[] = {
      {"dumb", "\t\r", 0},
      {nullptr, "2", 1},  // TERM unset
      {"dumb", "\x1b", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term == nullptr ? "(unset)" : c.term);
    const AlertModel alert = Alert({"Cancel", "Remove"});
    PtyChild child([&] { return AlertChild(alert); }, 80, 24, c.term);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitFor("Enter chooses: Remove"));
    const std::string& screen = child.Screen();
    EXPECT_NE(screen.find("Are you sure you want to remove notes.txt?\r\n"),
              std::string::npos);
    EXPECT_NE(screen.find("1) Cancel\r\n"), std::string::npos);
    EXPECT_NE(screen.find("2) Remove\r\n"), std::string::npos);
    EXPECT_NE(screen.find(kHint), std::string::npos);
    const size_t before = screen.size();
    child.Type(c.keys);
    const int status = child.Finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) - 1, c.expected);
    if (c.keys[0] == '\t') {
      // Only the changed line came again.
      EXPECT_EQ(screen.substr(before), "Enter chooses: Cancel\r\n");
    }
    EXPECT_EQ(screen.find('\x1b'), std::string::npos);
    EXPECT_EQ(screen.find("\u2502"), std::string::npos);  // no frame
    EXPECT_TRUE(child.ModesRestored());
  }
}

TEST(TerminalPlainTest, WindowsAreOccasionalPlainLines) {
  PtyChild child(WindowChild, 80, 24, "dumb");
  ASSERT_TRUE(child.Started());
  ASSERT_TRUE(child.WaitFor(" 50%\r\n"));
  child.Type("\n");
  child.Type("\n");
  const int status = child.Finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::string& screen = child.Screen();
  EXPECT_NE(
      screen.find("Quelldrop: Removing\u2026 notes\uFFFD[2J.txt 50%\r\n"),
      std::string::npos)
      << screen;
  EXPECT_EQ(screen.find('\x1b'), std::string::npos);
  EXPECT_EQ(Count(screen, "Quelldrop:"), 1u);  // unchanged: written once
}

// Narrow and short terminals: the buttons go onto rows of their own and
// stay whole, the keys are still listed; narrower than one button, a
// line says so and the keys still answer.
TEST(TerminalNarrowTest, ButtonsWrapBeforeAnythingIsCutAndKeysStillAnswer) {
  struct Case {
    unsigned short columns, rows;
    const char* seen;
    std::string keys;
    int32 expected;
  } cases[] = {
      {20, 24, "Esc dismisses", "\r", 1},
      {20, 10, "Tab/Enter/1-2/Esc", "1", 0},  // the short form of the keys
      {12, 10, "Too narrow", "\x1b[D\r", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const AlertModel alert = Alert({"Cancel", "Remove"});
    PtyChild child([&] { return AlertChild(alert); }, c.columns, c.rows);
    ASSERT_TRUE(child.Started());
    ASSERT_TRUE(child.WaitFor(c.seen)) << child.Screen();
    const std::string& screen = child.Screen();
    if (c.columns >= 20) {
      EXPECT_NE(screen.find("[ \x1b[4mC\x1b[24mancel ]"), std::string::npos);
      EXPECT_NE(screen.find("\x1b[7m[ \x1b[4mR\x1b[24memove ]\x1b[27m"),
                std::string::npos);
    }
    child.Type(c.keys);
    const int status = child.Finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) - 1, c.expected);
  }
}

}  // namespace
