// The terminal display driven through a real pseudo-terminal: the child
// made by forkpty has the pty as its controlling terminal, so its
// /dev/tty is the pty; the test reads what it draws and types keys.
#include <AppDefs.h>
#include <OS.h>
#include <StatusBar.h>
#include <StringView.h>
#include <View.h>
#include <Window.h>

#include <StopSignals.h>

#include "PtySession.h"
#include "SampleWindow.h"
#include "ScreenModel.h"
#include "Wait.h"
#include "display/Displays.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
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
#include <thread>
#include <vector>

using BPrivate::AlertModel;

namespace {

using BPrivate::SampleWindow;
using qdtest::PtySession;
using qdtest::SameModes;
using qdtest::ScreenModel;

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
  alert.title = "Sample";
  alert.text = "Replace notes.txt?";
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
  const std::vector<std::string> two = {"Cancel", "Replace"};
  const std::vector<std::string> three = {"Open", "Help", "Close"};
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
      {"shared initials are not shortcuts", {"Replace", "Rename"}, "r\r", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AlertModel alert = Alert(c.buttons);
    PtySession child;
    ASSERT_TRUE(child.Fork([&] { return AlertChild(alert); }));
    ASSERT_TRUE(child.WaitForRaw(kHint));
    child.Send(c.keys);
    const int status = child.Wait();
    EXPECT_EQ(status - 1, c.expected);
    EXPECT_TRUE(child.ModesRestored());
    // The region is cleared and the cursor shown again.
    const std::string& screen = child.Raw();
    EXPECT_NE(screen.rfind("\x1b[J"), std::string::npos);
    EXPECT_GT(screen.rfind("\x1b[?25h"), screen.rfind("\x1b[?25l"));
  }
}

TEST(TerminalAlertTest, DrawsTheQuestionTitleAndButtonsHighlightingTheDefault) {
  const AlertModel alert = Alert({"Cancel", "Replace"});
  PtySession child;
  ASSERT_TRUE(child.Fork([&] { return AlertChild(alert); }));
  ASSERT_TRUE(child.WaitForRaw(kHint));
  const std::string& screen = child.Raw();
  EXPECT_NE(screen.find("Sample"), std::string::npos);
  EXPECT_NE(screen.find("Replace notes.txt?"), std::string::npos);
  // Reverse video around the default button, the initial underlined.
  EXPECT_NE(screen.find("\x1b[7m[ \x1b[4mR\x1b[24meplace ]\x1b[27m"),
            std::string::npos);
  EXPECT_NE(screen.find("[ \x1b[4mC\x1b[24mancel ]"), std::string::npos);
  child.Send("\x1b");
  child.Wait();
}

TEST(TerminalAlertTest, NamesHoldingEscapeSequencesAreDrawnHarmlessly) {
  const std::string evil = "\x1b]0;pwned\x07\x1b[2J\x9b" "31m\xff\xfe";
  AlertModel alert = Alert({"Cancel", evil});
  alert.title = evil;
  alert.text = "Replace " + evil + "?";
  PtySession child;
  ASSERT_TRUE(child.Fork([&] { return AlertChild(alert); }));
  ASSERT_TRUE(child.WaitForRaw(kHint));
  child.Send("\x1b");
  child.Wait();
  const std::string& screen = child.Raw();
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

// Any signal that ends the process, not only those a shell sends.
TEST(TerminalAlertTest, AnEndingSignalDuringAnAlertGivesTheTerminalBack) {
  for (int signal : {SIGTERM, SIGUSR1, SIGALRM, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signal));
    const AlertModel alert = Alert({"Cancel", "Replace"});
    PtySession child;
    ASSERT_TRUE(child.Fork([&] { return AlertChild(alert); }));
    ASSERT_TRUE(child.WaitForRaw(kHint));
    EXPECT_FALSE(child.ModesRestored());  // raw while asking
    ASSERT_EQ(::kill(child.Pid(), signal), 0);
    const int status = child.Wait();
    EXPECT_EQ(status, 128 + signal) << "ended by the signal";
    EXPECT_TRUE(child.ModesRestored());
    const std::string& screen = child.Raw();
    EXPECT_GT(screen.rfind("\x1b[?25h"), screen.rfind("\x1b[?25l"));
  }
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
  const AlertModel alert = Alert({"Cancel", "Replace"});
  PtySession child;
  ASSERT_TRUE(child.Fork([&] { return JobControlChild(alert); }));
  ASSERT_TRUE(child.WaitForRaw(kHint));
  child.Send("\x1a");  // Ctrl-Z: the line discipline stops the job
  ASSERT_TRUE(child.WaitForRaw("[stopped: "));
  const std::string& screen = child.Raw();
  const size_t stopped = screen.find("[stopped: ");
  EXPECT_EQ(screen.find("[stopped: modes back]"), stopped);
  // The region was cleared and the cursor shown before the stop.
  EXPECT_GT(screen.rfind("\x1b[?25h", stopped),
            screen.rfind("\x1b[?25l", stopped));
  // Continued: the alert is drawn again and still answers.
  ASSERT_TRUE(child.WaitForRaw(kHint, stopped));
  child.Send("c");
  const int status = child.Wait();
  EXPECT_EQ(status - 1, 0);
  EXPECT_TRUE(child.ModesRestored());
}

// The parent's word to its forked child, on a pipe beside the terminal:
// while a window shows, the display reads every key typed there. One
// per test, made before the child.
int gWord[2] = {-1, -1};
class WordPipe {
 public:
  WordPipe() { EXPECT_EQ(::pipe(gWord), 0); }
  ~WordPipe() {
    ::close(gWord[0]);
    ::close(gWord[1]);
    gWord[0] = gWord[1] = -1;
  }
  void Say() { EXPECT_EQ(::write(gWord[1], "\n", 1), 1); }
};

// In the child: waits for the parent's word. It polls first: unlike a
// read, a poll is never restarted after a signal, so SIGWINCH reaches
// its handler here also under a sanitizer that runs handlers when the
// interrupted call returns.
int WaitForWord() {
  pollfd said{gWord[0], POLLIN, 0};
  while (::poll(&said, 1, -1) < 0 && errno == EINTR) {
  }
  char word;
  return ::read(gWord[0], &word, 1) == 1 ? 0 : 101;
}

// In a child: installs a terminal display on the pty in place of
// `*previous`; false when there is no terminal.
bool InstallTerminalDisplay(std::unique_ptr<BPrivate::Display>* previous) {
  std::string error;
  std::unique_ptr<BPrivate::Display> display =
      BPrivate::OpenTerminalDisplay(&error);
  if (display == nullptr) return false;
  *previous = BPrivate::SetDisplay(std::move(display));
  return true;
}

// Quits `window` and waits until its thread is gone.
void Close(BWindow* window) {
  const thread_id thread = window->Thread();
  window->PostMessage(B_QUIT_REQUESTED);
  wait_for_thread(thread, nullptr);
}

// The sample window, shown: "Working…", `label`, a bar of 4 at `value`.
SampleWindow* ShowWorking(const char* label, float value) {
  SampleWindow::Look look;
  look.caption = "Working\u2026";
  look.label = label;
  look.maxValue = 4;
  look.value = value;
  auto* window = new SampleWindow(look);
  window->Show();
  return window;
}

// The sample window on the terminal display, its label holding an
// escape: shown with a half-full bar, then, once the parent has seen it
// and typed a line, closed.
int WindowChild() {
  std::unique_ptr<BPrivate::Display> previous;
  if (!InstallTerminalDisplay(&previous)) return 100;
  BWindow* window = ShowWorking("notes\x1b[2J.txt", 2);
  if (WaitForWord() != 0) return 101;
  Close(window);
  // The display drops the closed window on its own thread; the parent
  // says when the region is gone.
  if (WaitForWord() != 0) return 102;
  BPrivate::SetDisplay(std::move(previous));  // ends the terminal display
  return 0;
}

// The sample window on the terminal display in a process whose SIGINT
// stops the storage kit's work, as the host sets it up: once a stop
// came, the window goes and the child exits with the stopping signal.
int StoppableChild() {
  stop_storage_on_signals({SIGINT});
  std::unique_ptr<BPrivate::Display> previous;
  if (!InstallTerminalDisplay(&previous)) return 100;
  BWindow* window = ShowWorking("notes.txt", 2);
  if (!qdtest::WaitUntil([] { return storage_stop_signal() != 0; },
                         "the work stopped"))
    return 101;
  Close(window);
  BPrivate::SetDisplay(std::move(previous));
  return storage_stop_signal();
}

// Escape over a window stops its work as a first Ctrl-C does, on either
// form of the terminal; a line below the window says so. Other keys
// are read and dropped, and the terminal is given back at the end.
TEST(TerminalWindowTest, EscapeOverAWindowStopsItsWorkAsCtrlCWould) {
  for (const char* term : {"xterm", "dumb"}) {
    SCOPED_TRACE(term);
    PtySession child;
    ASSERT_TRUE(child.Fork(StoppableChild, term));
    ASSERT_TRUE(child.WaitForRaw(" 50%"));
    ASSERT_TRUE(child.WaitForRaw("Esc stops"));
    EXPECT_FALSE(child.ModesRestored()) << "keys are read while it shows";
    child.Send("q\r\x1b[A");  // no stop: a letter, Enter, an arrow
    child.Send("\x1b");
    EXPECT_EQ(child.Wait(), SIGINT);
    EXPECT_TRUE(child.ModesRestored());
    EXPECT_EQ(child.Text().find('q'), std::string::npos) << "not echoed";
  }
}

constexpr int kFlood = 20000;

// A flood of label and bar changes; the last one must reach the screen.
int FloodChild() {
  std::unique_ptr<BPrivate::Display> previous;
  if (!InstallTerminalDisplay(&previous)) return 100;
  auto* window = new BWindow(BRect(100, 100, 300, 160), "Flood",
                             B_TITLED_WINDOW, 0x62);
  auto* label = new BStringView(BRect(5, 0, 195, 20), "label", "");
  auto* bar = new BStatusBar(BRect(5, 20, 195, 40), "bar");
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
  const int typed = WaitForWord();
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
  WordPipe word;
  PtySession child;
  ASSERT_TRUE(child.Fork(FloodChild));
  ASSERT_TRUE(child.WaitForRaw("entry " + std::to_string(kFlood) + " "));
  ASSERT_TRUE(child.WaitForRaw("100%"));
  word.Say();
  const int status = child.Wait();
  EXPECT_EQ(status, 0);
  // Frames are drawn at the display's rate, not one per change.
  const size_t frames = Count(child.Raw(), "Flood");
  EXPECT_GE(frames, 1u);
  EXPECT_LT(frames, static_cast<size_t>(kFlood / 20));
}

TEST(TerminalWindowTest, WindowIsDrawnRedrawnAfterAResizeAndCleared) {
  WordPipe word;
  PtySession child;
  ASSERT_TRUE(child.Fork(WindowChild));
  ASSERT_TRUE(child.WaitForRaw(" 50%"));
  const std::string& screen = child.Raw();
  EXPECT_NE(screen.find("Sample"), std::string::npos);
  EXPECT_NE(screen.find("Working\u2026"), std::string::npos);
  EXPECT_NE(screen.find("notes\uFFFD[2J.txt"), std::string::npos);
  EXPECT_NE(screen.find("\u2588"), std::string::npos);  // filled cells
  EXPECT_NE(screen.find("\u2591"), std::string::npos);  // empty cells
  // Nothing set Escape to stop the work: no line offers it.
  EXPECT_EQ(screen.find("Esc stops"), std::string::npos);

  const size_t before = screen.size();
  winsize narrow{};
  narrow.ws_row = 24;
  narrow.ws_col = 30;
  ASSERT_EQ(::ioctl(child.Master(), TIOCSWINSZ, &narrow), 0);
  ASSERT_TRUE(child.WaitForRaw(" 50%", before));
  // Every line of the redraw fits the narrower terminal.
  const std::string redraw = screen.substr(before);
  size_t top = redraw.find("\u250C");
  ASSERT_NE(top, std::string::npos);
  const size_t corner = redraw.find("\u2510", top);
  ASSERT_NE(corner, std::string::npos);
  EXPECT_LE((corner - top) / 3, 30u);  // box-drawing cells are 3 bytes
  // The caption stays whole, one space before the label, at any width.
  EXPECT_NE(screen.find("Working\u2026 notes"), std::string::npos);
  EXPECT_NE(redraw.find("Working\u2026 notes"), std::string::npos) << redraw;

  word.Say();
  ASSERT_TRUE(child.WaitForRaw("\x1b[?25h", screen.rfind("\u2588")));
  word.Say();
  const int status = child.Wait();
  EXPECT_EQ(status, 0);
  const size_t lastBar = screen.rfind("\u2588");
  EXPECT_GT(screen.rfind("\x1b[J"), lastBar);
  EXPECT_GT(screen.rfind("\x1b[?25h"), lastBar);
  EXPECT_TRUE(child.ModesRestored());
}

// AlertChild with the question asked on a thread of its own, which, like
// the display's thread it starts, leaves the resize's signal to the main
// thread, waiting on a condition within the tests' bound:
// ThreadSanitizer hands a signal to a thread only inside a call it counts
// as blocking, and a thread waiting for the answer's future is in none.
int AlertOnAThread(const AlertModel& alert) {
  int result = 0;
  qdtest::TestThread asking([&] {
    sigset_t resize;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &resize, nullptr);
    result = AlertChild(alert);
  });
  qdtest::JoinWithin(asking, "the question's thread");
  return result;
}

// A terminal that rewraps its lines on a resize (tmux) pushes pieces of
// the old box up past the line the region was anchored on; after the
// redraw nothing of the old box is left: every row is blank or a row of
// the new box, or the keys below it.
TEST(TerminalAlertTest, AShrunkTerminalShowsOnlyTheRedrawnBox) {
  AlertModel alert = Alert({"Cancel", "Replace"});
  alert.text = "Are you sure you want to replace notes.txt? It is "
               "replaced at once, with nothing kept.";
  PtySession child(80, 24);
  ASSERT_TRUE(child.Fork([&] { return AlertOnAThread(alert); }));
  ASSERT_TRUE(child.WaitForRaw(kHint));
  const std::string& raw = child.Raw();
  ScreenModel screen(80, 24);
  screen.Feed(raw);
  const size_t before = raw.size();

  winsize small{};
  small.ws_col = 30;
  small.ws_row = 12;
  ASSERT_EQ(::ioctl(child.Master(), TIOCSWINSZ, &small), 0);
  screen.Resize(30, 12);
  // The redraw ends with the cursor put back where the user left it.
  ASSERT_TRUE(child.WaitForRaw("eplace ]", before));
  ASSERT_TRUE(child.WaitForRaw("\x1b" "8", raw.find("eplace ]", before)));
  screen.Feed(raw.substr(before));

  int top = -1, bottom = -1;
  for (int y = 0; y < screen.Rows(); ++y) {
    const std::string row = screen.Row(y);
    if (row.rfind("\u250C", 0) == 0) top = y;
    if (row.rfind("\u2514", 0) == 0) bottom = y;
  }
  ASSERT_GE(top, 0) << screen.Dump();
  ASSERT_GT(bottom, top) << screen.Dump();
  for (int y = 0; y < screen.Rows(); ++y) {
    SCOPED_TRACE(y);
    const std::string row = screen.Row(y);
    if (y > top && y < bottom) {
      EXPECT_EQ(row.rfind("\u2502", 0), 0u) << screen.Dump();
      EXPECT_EQ(row.size() - row.rfind("\u2502"), 3u) << screen.Dump();
    } else if (y != top && y != bottom) {
      EXPECT_EQ(row.find("\u2502"), std::string::npos) << screen.Dump();
      EXPECT_EQ(row.find("\u2500"), std::string::npos) << screen.Dump();
    }
  }
  child.Send("\x1b");
  EXPECT_EQ(child.Wait(), 0);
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
    const AlertModel alert = Alert({"Cancel", "Replace"});
    PtySession child;
    ASSERT_TRUE(child.Fork([&] { return AlertChild(alert); }, c.term));
    ASSERT_TRUE(child.WaitForRaw("Enter chooses: Replace"));
    const std::string& screen = child.Raw();
    EXPECT_NE(screen.find("Replace notes.txt?\r\n"),
              std::string::npos);
    EXPECT_NE(screen.find("1) Cancel\r\n"), std::string::npos);
    EXPECT_NE(screen.find("2) Replace\r\n"), std::string::npos);
    EXPECT_NE(screen.find(kHint), std::string::npos);
    const size_t before = screen.size();
    child.Send(c.keys);
    const int status = child.Wait();
    EXPECT_EQ(status - 1, c.expected);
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
  WordPipe word;
  PtySession child;
  ASSERT_TRUE(child.Fork(WindowChild, "dumb"));
  ASSERT_TRUE(child.WaitForRaw(" 50%\r\n"));
  word.Say();
  word.Say();
  const int status = child.Wait();
  EXPECT_EQ(status, 0);
  const std::string& screen = child.Raw();
  EXPECT_NE(
      screen.find("Sample: Working\u2026 notes\uFFFD[2J.txt 50%\r\n"),
      std::string::npos)
      << screen;
  EXPECT_EQ(screen.find('\x1b'), std::string::npos);
  EXPECT_EQ(Count(screen, "Sample:"), 1u);  // unchanged: written once
}

// A bar that reaches its end in the frame its window closes in: on a
// terminal of plain lines, that last state is still written as a line.
int FinishingChild() {
  std::unique_ptr<BPrivate::Display> previous;
  if (!InstallTerminalDisplay(&previous)) return 100;
  SampleWindow* window = ShowWorking("first", 1);
  if (WaitForWord() != 0) return 101;
  window->Lock();
  window->label->SetText("last");
  window->bar->Update(3);
  window->Unlock();
  Close(window);
  BPrivate::SetDisplay(std::move(previous));
  return 0;
}

TEST(TerminalPlainTest, AWindowsLastStateIsWrittenAsItGoes) {
  WordPipe word;
  PtySession child;
  ASSERT_TRUE(child.Fork(FinishingChild, "dumb"));
  ASSERT_TRUE(child.WaitForRaw(" 25%\r\n"));
  word.Say();
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_NE(child.Raw().find("Sample: Working\u2026 last 100%\r\n"),
            std::string::npos)
      << child.Raw();
}

// Narrow and short terminals: the buttons go onto rows of their own and
// stay whole, the keys are still listed.
TEST(TerminalNarrowTest, ButtonsWrapBeforeAnythingIsCutAndKeysStillAnswer) {
  struct Case {
    unsigned short columns, rows;
    const char* seen;
    std::string keys;
    int32 expected;
  } cases[] = {
      {20, 24, "dismisses", "\r", 1},  // the keys, wrapped
      {20, 10, "Tab/Enter/1-2/Esc", "1", 0},  // the short form of the keys
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    const AlertModel alert = Alert({"Cancel", "Replace"});
    PtySession child(c.columns, c.rows);
    ASSERT_TRUE(child.Fork([&] { return AlertChild(alert); }));
    ASSERT_TRUE(child.WaitForRaw(c.seen)) << child.Raw();
    const std::string& screen = child.Raw();
    EXPECT_NE(screen.find("[ \x1b[4mC\x1b[24mancel ]"), std::string::npos);
    EXPECT_NE(screen.find("\x1b[7m[ \x1b[4mR\x1b[24meplace ]\x1b[27m"),
              std::string::npos);
    child.Send(c.keys);
    const int status = child.Wait();
    EXPECT_EQ(status - 1, c.expected);
  }
}

// Too small to show the whole question, the terminal says so and takes
// no answer: Enter, the default, only rings the bell, and is not taken
// later either. Escape, which removes nothing, still dismisses; a resize
// to a size that fits shows the question, and then keys answer it.
TEST(TerminalNarrowTest, ATerminalTooSmallForTheQuestionTakesNoAnswer) {
  struct Case {
    unsigned short columns, rows;
    std::string keys;  // typed once the question is shown
    int32 expected;
  } cases[] = {
      {80, 2, "c", 0},   // one line: the border alone once
      {12, 3, "c", 0},   // narrower than the buttons
      {9, 3, "\r", 1},  // "Too narrow" once, and Enter removed
      {40, 5, "c", 0},   // room for the buttons, not for the text
      {12, 10, "", -1},  // Escape while too small: none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    AlertModel alert = Alert({"Cancel", "Replace"});
    alert.text = "Are you sure you want to replace notes.txt? It is "
                 "replaced at once, with nothing kept.";
    PtySession child(c.columns, c.rows);
    ASSERT_TRUE(child.Fork([&] { return AlertOnAThread(alert); }));
    ASSERT_TRUE(child.WaitForRaw("Ter")) << child.Raw();
    const std::string& raw = child.Raw();
    EXPECT_EQ(raw.find("eplace ]"), std::string::npos) << raw;
    if (c.keys.empty()) {
      child.Send("\x1b");
      EXPECT_EQ(child.Wait() - 1, c.expected);
      continue;
    }
    size_t mark = raw.size();
    child.Send("\r");
    ASSERT_TRUE(child.WaitForRaw("\a", mark)) << "Enter rings the bell";
    mark = raw.size();
    child.Send("2");
    ASSERT_TRUE(child.WaitForRaw("\a", mark)) << "a digit rings it too";

    mark = raw.size();
    winsize large{};
    large.ws_col = 80;
    large.ws_row = 24;
    ASSERT_EQ(::ioctl(child.Master(), TIOCSWINSZ, &large), 0);
    ASSERT_TRUE(child.WaitForRaw("eplace ]", mark));
    ASSERT_TRUE(child.WaitForRaw("with nothing kept.", mark));
    child.Send(c.keys);
    EXPECT_EQ(child.Wait() - 1, c.expected);
    EXPECT_TRUE(child.ModesRestored());
  }
}

}  // namespace
