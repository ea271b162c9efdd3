#include "display/terminal/TerminalBackend.h"

#include "display/DisplayLoop.h"
#include "display/Displays.h"
#include "display/WindowStop.h"
#include "display/terminal/TerminalBoxes.h"
#include "display/terminal/TerminalKeys.h"
#include "display/terminal/TerminalKind.h"
#include "display/terminal/TerminalPlain.h"
#include "display/terminal/TerminalSignals.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace BPrivate {
namespace {

constexpr int kFramesPerSecond = 30;

// Reads errno, so it must run before any other call that could overwrite the failure being
// reported.
std::string Reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// Whether a byte can be read now.
bool InputWaiting(int tty) {
  pollfd ready{tty, POLLIN, 0};
  int n;
  do {
    n = ::poll(&ready, 1, 0);
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

// A signal can interrupt tcsetattr, so it is tried again on EINTR; any other failure is returned
// with errno intact.
int SetModes(int tty, int when, const termios& modes) {
  int result;
  do {
    result = ::tcsetattr(tty, when, &modes);
  } while (result != 0 && errno == EINTR);
  return result;
}

// Puts back modes this process changed. SIGTTOU is held off meanwhile, so
// a process sent to the background since is not stopped for it. (Taking
// the keys from the background is left to stop the process, as a read
// would: the terminal is the shell's then.)
void PutBackModes(int tty, const termios& modes) {
  sigset_t hold, before;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &hold, &before);
  SetModes(tty, TCSADRAIN, modes);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool InForeground(int tty) { return ::tcgetpgrp(tty) == ::getpgrp(); }

}  // namespace

std::unique_ptr<Display> OpenTerminalDisplay(std::string* error,
                                             bool* fault) {
  return TerminalBackend::Open(error, fault);
}

std::unique_ptr<Display> TerminalBackend::Open(std::string* error,
                                               bool* fault) {
  // Either pointer may be null; the locals take its place so that the code below can write without
  // checking.
  std::string ignoredError;
  bool ignoredFault;
  if (error == nullptr) error = &ignoredError;
  if (fault == nullptr) fault = &ignoredFault;
  *fault = true;
  UniqueFd tty(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
  termios modes{};
  // The modes read here only prove that this is a terminal. A failed open skips tcgetattr, so
  // errno belongs to whichever call failed.
  if (!tty.IsValid() || ::tcgetattr(tty.Get(), &modes) != 0) {
    // No controlling terminal (ENXIO), or not a terminal: absent.
    *fault = errno == EMFILE || errno == ENFILE || errno == ENOMEM;
    *error = Reason("/dev/tty");
    return nullptr;
  }
  // The loop is made before the backend, whose constructor needs the loop's wake-up descriptor.
  // Failures from here on leave *fault true.
  std::unique_ptr<DisplayLoop> loop =
      DisplayLoop::Make(kFramesPerSecond, error);
  if (loop == nullptr) return nullptr;
  if (!loop->Start(std::make_unique<TerminalBackend>(std::move(tty),
                                                    loop->WakeFd()),
                   error))
    return nullptr;
  return loop;
}

// fScreen takes its descriptor from fTty, so fTty must stay declared before it in the class.
TerminalBackend::TerminalBackend(UniqueFd tty, int wakeFd)
    : fTty(std::move(tty)), fScreen(fTty.Get(), !TerminalCanAddress()) {
  TerminalSignals::Install(fTty.Get(), wakeFd);
}

TerminalBackend::~TerminalBackend() {
  if (fAsking) Finish(-1);
  for (Alert& alert : fWaiting) alert.answer.set_value(-1);
  fWaiting.clear();
  GiveKeysBack();
  fScreen.Release();
  TerminalSignals::Uninstall();
}

int TerminalBackend::InputFd() const {
  // Keys belong to the shell but while an alert asks or a window shows.
  if (fKeysGone) return -1;
  return fAsking || (fCooked && fForeground) ? fTty.Get() : -1;
}

void TerminalBackend::ReadInput() {
  if (fKeysGone || (!fAsking && !fCooked)) return;
  // A resize not drawn yet is drawn first: a key answers only what is
  // on the screen. Drawing may drop what was typed, so whether a key is
  // still there is asked again, without waiting.
  Woken();
  if (!InputWaiting(fTty.Get())) return;
  const KeyPress press = ReadKey(fTty.Get());
  if (press.kind == KeyPress::kEnd) {
    // The terminal hung up: a descriptor at its end stays readable.
    fKeysGone = true;
    if (fAsking) Finish(-1);
    UpdateKeys();
    return;
  }
  if (!fAsking) {
    // Over a window, Escape asks to stop its work, as Ctrl-C would;
    // other keys are dropped, not left for the shell to run later.
    if (press.kind == KeyPress::kKey && press.key.kind == AlertKey::kEscape)
      StopFromWindow();
    return;
  }
  if (press.kind != KeyPress::kKey) return;
  if (!fAsking->sight->whole) {
    // Nothing may be chosen that cannot be read; Escape, the answer that
    // does nothing, still dismisses.
    if (press.key.kind == AlertKey::kEscape)
      Finish(-1);
    else
      fScreen.Bell();
    return;
  }
  AlertKey key = press.key;
  if (press.sideways && fAsking->alert.model.rightToLeft)
    key.kind = key.kind == AlertKey::kNext ? AlertKey::kPrevious : AlertKey::kNext;
  const int32 focus = fAsking->choice.Focus();
  if (fAsking->choice.Press(key)) {
    Finish(fAsking->choice.Answer());
  } else if (fAsking->choice.Focus() != focus) {
    ShowAlert();
  }
}

void TerminalBackend::Woken() {
  if (TerminalSignals::TakeContinued()) {
    TerminalSignals::TakeResized();  // the new region is drawn at the size
    fScreen.Continued();
  } else if (TerminalSignals::TakeResized()) {
    fScreen.Resized();
  }
  // Sent to the background or brought back (the shell's bg and fg) on
  // the way: a background process may not read the terminal.
  UpdateKeys();
}

bool TerminalBackend::TakeKeys(int when) {
  if (!fCooked) {
    termios cooked{};
    if (::tcgetattr(fTty.Get(), &cooked) != 0) return false;
    fCooked = cooked;
  }
  // Key by key, unechoed; Ctrl-C and Ctrl-Z still make their signals.
  termios raw = *fCooked;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  TerminalSignals::SetRawModes(*fCooked, raw);
  if (SetModes(fTty.Get(), when, raw) != 0) {
    GiveKeysBack();
    return false;
  }
  return true;
}

void TerminalBackend::GiveKeysBack() {
  if (!fCooked) return;
  PutBackModes(fTty.Get(), *fCooked);
  TerminalSignals::ClearRawModes();
  fCooked.reset();
}

void TerminalBackend::UpdateKeys() {
  fForeground = InForeground(fTty.Get());
  if (fAsking) return;  // the alert holds them
  const bool watch = fWindowsShown && fForeground && !fKeysGone;
  if (watch && !fCooked) {
    TakeKeys(TCSANOW);
  } else if (!watch && fCooked) {
    GiveKeysBack();
  }
}

void TerminalBackend::StartAlert(const AlertModel& alert,
                                 std::promise<int32> answer) {
  fWaiting.push_back(Alert{alert, std::move(answer)});
  AskNext();
}

void TerminalBackend::AskNext() {
  while (!fAsking && !fWaiting.empty()) {
    Alert alert = std::move(fWaiting.front());
    fWaiting.pop_front();
    // Flushing drops keys typed before the question was on screen, so a
    // stray Enter cannot answer it.
    if (fKeysGone || !TakeKeys(TCSAFLUSH)) {
      alert.answer.set_value(-1);
      continue;
    }
    AlertChoice choice(alert.model.buttons);
    fAsking.emplace(Asking{std::move(alert), std::move(choice)});
    ShowAlert();
  }
}

void TerminalBackend::ShowAlert() {
  fScreen.SetLayer(TerminalScreen::kAlert,
                   [alert = fAsking->alert.model,
                    focus = fAsking->choice.Focus(),
                    initials = fAsking->choice.HasInitials(),
                    plain = fScreen.IsPlain(), sight = fAsking->sight,
                    tty = fTty.Get()](int columns, int rows) {
                     // Lines written one below the other are all read.
                     if (plain)
                       return PlainAlert(alert, focus, initials, columns);
                     AlertPicture picture =
                         AlertBox(alert, focus, initials, columns, rows);
                     // What was typed while it could not be read is
                     // dropped as it comes into sight, before it is
                     // drawn: a key answers only what the person saw.
                     if (picture.whole && !sight->whole)
                       ::tcflush(tty, TCIFLUSH);
                     sight->whole = picture.whole;
                     return std::move(picture.lines);
                   });
}

void TerminalBackend::Finish(int32 answer) {
  fScreen.SetLayer(TerminalScreen::kAlert, nullptr);
  fAsking->alert.answer.set_value(answer);
  fAsking.reset();
  AskNext();
  UpdateKeys();
}

void TerminalBackend::Beep() { fScreen.Bell(); }

// The model's address serves only to find its entry again; the entry does not keep the model
// alive.
void TerminalBackend::Paint(const std::shared_ptr<WindowModel>& model,
                            const WindowSnapshot& state) {
  fWindowsChanged = true;
  auto found = std::find_if(fWindows.begin(), fWindows.end(),
                            [&](const Window& w) { return w.model == model.get(); });
  if (state.closed) {
    if (found == fWindows.end()) return;
    // Plain lines are written at most once a period, and once more as a
    // window goes, in its last state. Changes made just before it closed
    // (a bar that reached its end, then the window's quit) come only
    // with the closing copy: a window that was shown is written so.
    if (fScreen.IsPlain() && found->copy.visible) {
      found->copy = state;
      found->copy.closed = false;
      found->copy.visible = true;
      ShowWindows();
    }
    // fWindowsChanged stays set, so the next FrameDone draws the layer without this window.
    fWindows.erase(found);
    return;
  }
  if (found == fWindows.end())
    found = fWindows.insert(fWindows.end(), Window{model.get(), {}});
  found->copy = state;
}

// However many windows were painted in the period, the layer is rebuilt once.
void TerminalBackend::FrameDone() {
  if (!fWindowsChanged) return;
  fWindowsChanged = false;
  ShowWindows();
}

void TerminalBackend::ShowWindows() {
  std::vector<WindowSnapshot> shown;
  for (const Window& window : fWindows)
    if (window.copy.visible) shown.push_back(window.copy);
  fWindowsShown = !shown.empty();
  UpdateKeys();
  if (shown.empty()) {
    fScreen.SetLayer(TerminalScreen::kWindows, nullptr);
    return;
  }
  // Whether Escape stops is asked at each drawing: once it has, or
  // after Ctrl-C, the line saying so goes.
  fScreen.SetLayer(TerminalScreen::kWindows,
                   [shown = std::move(shown), plain = fScreen.IsPlain(),
                    keys = fCooked.has_value()](int columns, int) {
                     std::vector<std::string> lines;
                     for (const WindowSnapshot& window : shown) {
                       if (plain) {
                         lines.push_back(PlainWindow(window, columns));
                         continue;
                       }
                       for (std::string& line : WindowBox(window, columns))
                         lines.push_back(std::move(line));
                     }
                     if (keys && CanStopFromWindow())
                       lines.push_back(StopHint(columns));
                     return lines;
                   });
}

}  // namespace BPrivate
