/*
 * Runs a terminal display on a thread of its own. AddWindow and WindowChanged write to a pipe that
 * wakes Loop, which has DrawWindows copy the dirty models and replace the windows layer, normally
 * at most once a frame. RunAlert works on its caller's thread instead, reading keys there while
 * Loop goes on drawing to the same fScreen. fWindowsLock guards the window list, and fAlertLock
 * lets one alert ask at a time.
 */
#include "display/terminal/TerminalDisplay.h"

#include "display/Displays.h"
#include "display/terminal/TerminalKeys.h"
#include "display/terminal/TerminalKind.h"
#include "display/terminal/TerminalPlain.h"
#include "display/terminal/TerminalSignals.h"
#include "display/WindowModel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace BPrivate {
namespace {

using Clock = std::chrono::steady_clock;
// The shortest time between ordinary redraws, cut to whole microseconds: 30 frames a second would
// give 33333.
constexpr auto kFrame = std::chrono::microseconds(
    1000000 / TerminalDisplay::kFramesPerSecond);

std::string Reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

int SetModes(int tty, int when, const termios& modes) {
  int result;
  do {
    result = ::tcsetattr(tty, when, &modes);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

std::unique_ptr<Display> OpenTerminalDisplay(std::string* error) {
  return TerminalDisplay::Open(error);
}

std::unique_ptr<Display> TerminalDisplay::Open(std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  UniqueFd tty(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (!tty.IsValid()) {
    *error = Reason("/dev/tty");
    return nullptr;
  }
  // Only a test that the device answers as a terminal; RunAlert reads the modes again for itself.
  termios modes{};
  if (::tcgetattr(tty.Get(), &modes) != 0) {
    *error = Reason("/dev/tty");
    return nullptr;
  }
  int wake[2];
  // Both ends are non-blocking: Wake must not stall its caller on a full pipe, and the draining
  // loop in Loop must end once the pipe is empty.
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = Reason("pipe");
    return nullptr;
  }
  std::unique_ptr<TerminalDisplay> display(new TerminalDisplay(
      std::move(tty), UniqueFd(wake[0]), UniqueFd(wake[1])));
  // Installed before the thread starts, because Loop asks TerminalSignals for its events from its
  // first pass.
  TerminalSignals::Install(display->fTty.Get(), display->fWakeWrite.Get());
  // Started last, when every member Loop uses is ready. The bare pointer stays valid because the
  // destructor joins the thread.
  display->fThread = std::thread([raw = display.get()] { raw->Loop(); });
  return display;
}

TerminalDisplay::TerminalDisplay(UniqueFd tty, UniqueFd wakeRead,
                                 UniqueFd wakeWrite)
    : fTty(std::move(tty)),
      fWakeRead(std::move(wakeRead)),
      fWakeWrite(std::move(wakeWrite)),
      fScreen(fTty.Get(), !TerminalCanAddress()) {}

// fStop is set before the wake-up, so a Loop asleep without a timeout sees it on waking. The join
// comes before the screen is released, so nothing is drawn by Loop afterwards.
TerminalDisplay::~TerminalDisplay() {
  fStop.store(true);
  Wake();
  if (fThread.joinable()) fThread.join();
  fScreen.Release();
  TerminalSignals::Uninstall();
}

void TerminalDisplay::AddWindow(std::shared_ptr<WindowModel> model) {
  {
    std::lock_guard<std::mutex> hold(fWindowsLock);
    fWindows.push_back(Window{std::move(model), {}});
    // The entry starts with an empty copy; the flag makes the next DrawWindows take the first real
    // one.
    fWindows.back().model->dirty.store(true);
  }
  Wake();
}

// Which window changed is not passed on: DrawWindows looks at each model's dirty flag, so that
// must be set before this call.
void TerminalDisplay::WindowChanged(WindowModel*) { Wake(); }

void TerminalDisplay::Beep() { fScreen.Bell(); }

void TerminalDisplay::Wake() {
  // The value does not matter, as Loop throws away what it reads.
  const char byte = 'c';
  // A full pipe means the display is awake already.
  [[maybe_unused]] ssize_t ignored = ::write(fWakeWrite.Get(), &byte, 1);
}

void TerminalDisplay::Loop() {
  // next is the earliest time of the next ordinary redraw, and pending means a wake-up has not
  // been drawn yet. The first change is drawn at once; with a 33 ms frame, changes 5 and 12 ms
  // after a redraw share the one at 33 ms.
  Clock::time_point next = Clock::now();
  bool pending = false;
  while (!fStop.load()) {
    int timeout = -1;
    if (pending) {
      // Rounded up, since rounding 0.4 ms down to 0 would make poll return at once and the loop
      // spin until next.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          next - Clock::now());
      timeout = static_cast<int>(std::max<int64_t>(left.count(), 0));
    }
    pollfd wake{fWakeRead.Get(), POLLIN, 0};
    const int ready = ::poll(&wake, 1, timeout);
    // An interrupted poll is no failure: the signal may be the very resize or continue that is
    // checked for below.
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0) {
      char drain[64];
      while (::read(fWakeRead.Get(), drain, sizeof drain) > 0) {
      }
      pending = true;
    }
    if (fStop.load()) break;
    // A continued or resized terminal is redrawn without waiting for next; the frame period then
    // starts again from here.
    if (TerminalSignals::TakeContinued()) {
      TerminalSignals::TakeResized();  // the new region is drawn at the size
      fScreen.Continued();
      DrawWindows();
      pending = false;
      next = Clock::now() + kFrame;
      continue;
    }
    if (TerminalSignals::TakeResized()) {
      // The new size first, so a changed window is drawn once, at it.
      fScreen.Resized();
      DrawWindows();
      pending = false;
      next = Clock::now() + kFrame;
      continue;
    }
    if (pending && Clock::now() >= next) {
      DrawWindows();
      pending = false;
      next = Clock::now() + kFrame;
    }
  }
}

void TerminalDisplay::DrawWindows() {
  bool changed = false;
  std::vector<WindowSnapshot> shown;
  {
    std::lock_guard<std::mutex> hold(fWindowsLock);
    bool closed = false;
    for (Window& window : fWindows) {
      WindowModel& model = *window.model;
      if (!model.dirty.load()) continue;
      window.copy = WindowSnapshot::Take(model);
      // A closed window counts as hidden, whatever its model says about being visible.
      window.copy.visible = window.copy.visible && !window.copy.closed;
      window.closed = window.copy.closed;
      changed = true;
      closed = closed || window.closed;
    }
    // Dropped only here, with no model locked: ours may be the last
    // reference.
    if (closed) std::erase_if(fWindows, [](const Window& w) { return w.closed; });
    // Unchanged windows are gathered too, from their earlier copies, because the layer is replaced
    // as a whole. The lock ends with this block, so drawing does not hold up AddWindow.
    for (const Window& window : fWindows)
      if (window.copy.visible) shown.push_back(window.copy);
  }
  if (!changed) return;
  if (shown.empty()) {
    fScreen.SetLayer(TerminalScreen::kWindows, nullptr);
    return;
  }
  fScreen.SetLayer(TerminalScreen::kWindows,
                   [shown = std::move(shown), plain = fScreen.IsPlain()](
                       int columns, int) {
                     std::vector<std::string> lines;
                     for (const WindowSnapshot& window : shown) {
                       if (plain) {
                         lines.push_back(PlainWindow(window, columns));
                         continue;
                       }
                       for (std::string& line : WindowBox(window, columns))
                         lines.push_back(std::move(line));
                     }
                     return lines;
                   });
}

int32 TerminalDisplay::RunAlert(const AlertModel& alert) {
  if (alert.buttons.empty()) return -1;
  // Held until the return, so a second caller reads its saved modes only after the first has
  // restored them.
  std::lock_guard<std::mutex> one(fAlertLock);
  termios saved{};
  if (::tcgetattr(fTty.Get(), &saved) != 0) return -1;
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // The handlers learn both sets of modes before the switch, leaving no moment when a signal would
  // find the tty changed but nothing to restore.
  TerminalSignals::SetRawModes(saved, raw);
  // Flushing drops keys typed before the question was on screen, so a
  // stray Enter cannot answer it.
  if (SetModes(fTty.Get(), TCSAFLUSH, raw) != 0) {
    TerminalSignals::ClearRawModes();
    return -1;
  }
  const int32 chosen = ChooseButton(alert);
  // The box is removed before echo returns, and TCSADRAIN then lets that output finish without
  // discarding keys typed meanwhile.
  fScreen.SetLayer(TerminalScreen::kAlert, nullptr);
  SetModes(fTty.Get(), TCSADRAIN, saved);
  TerminalSignals::ClearRawModes();
  return chosen;
}

// Each turn replaces the layer with the current focus, then blocks in ReadKey. The end of input
// answers -1, while other non-key results just lead to another turn.
int32 TerminalDisplay::ChooseButton(const AlertModel& alert) {
  AlertChoice choice(alert.buttons);
  for (;;) {
    fScreen.SetLayer(TerminalScreen::kAlert,
                     [alert, focus = choice.Focus(),
                      initials = choice.HasInitials(),
                      plain = fScreen.IsPlain()](int columns, int rows) {
                       if (plain)
                         return PlainAlert(alert, focus, initials, columns);
                       return AlertBox(alert, focus, initials, columns, rows);
                     });
    const KeyPress press = ReadKey(fTty.Get());
    if (press.kind == KeyPress::kEnd) return -1;
    if (press.kind == KeyPress::kKey && choice.Press(press.key))
      return choice.Answer();
  }
}

}  // namespace BPrivate
