// TerminalBackend: windows and alerts drawn on the controlling terminal
// (/dev/tty, never standard output), for a shell or an SSH session.
//
// Windows are boxes in a region below the cursor, painted from their
// snapshots. An alert puts the tty in non-canonical mode and reads its
// keys on the display thread, one alert at a time (later ones wait
// their turn). While the terminal is too small to show an alert whole,
// it says so and only Escape answers; keys typed meanwhile are dropped
// when the alert comes into sight. While a window shows, keys are read
// too: Escape there stops the work as Ctrl-C would (WindowStop.h). The terminal is given back as it was when the display
// ends, and also when a signal ends or stops the process (and taken
// again when it is continued).
//
// Threading: display thread only, but for the signal handlers, which
// reach it through TerminalSignals and the loop's wake-up.
#pragma once

#include "display/AlertChoice.h"
#include "display/DisplayBackend.h"
#include "display/terminal/TerminalScreen.h"
#include "support/UniqueFd.h"

#include <termios.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BPrivate {

class TerminalBackend final : public DisplayBackend {
 public:
  // Null, with a one-line reason, when there is no usable terminal.
  static std::unique_ptr<Display> Open(std::string* error, bool* fault);
  TerminalBackend(UniqueFd tty, int wakeFd);
  ~TerminalBackend() override;

  int InputFd() const override;
  void ReadInput() override;
  void Woken() override;
  void StartAlert(const AlertModel& alert,
                  std::promise<int32> answer) override;
  void Beep() override;
  void Paint(const std::shared_ptr<WindowModel>& model,
             const WindowSnapshot& state) override;
  void FrameDone() override;

 private:
  struct Window {
    WindowModel* model;
    WindowSnapshot copy;
  };
  struct Alert {
    AlertModel model;
    std::promise<int32> answer;
  };
  // Whether the alert's whole text and every button were drawn last;
  // shared with the screen's builder of the alert, which sets it.
  struct Sight {
    bool whole = true;
  };
  struct Asking {
    Alert alert;
    AlertChoice choice;
    std::shared_ptr<Sight> sight = std::make_shared<Sight>();
  };

  // Starts the next waiting alert, if none is asking.
  void AskNext();
  void ShowAlert();
  void Finish(int32 answer);
  void ShowWindows();
  // The tty key by key, unechoed (the person's modes kept in fCooked):
  // `when` is TCSANOW, or TCSAFLUSH to drop what was typed before.
  bool TakeKeys(int when);
  void GiveKeysBack();
  // Keys are read while an alert asks, and while a window shows and the
  // process is in the terminal's foreground.
  void UpdateKeys();

  UniqueFd fTty;
  TerminalScreen fScreen;
  std::vector<Window> fWindows;  // in the order they were first painted
  bool fWindowsChanged = false;
  std::deque<Alert> fWaiting;
  std::optional<Asking> fAsking;
  std::optional<termios> fCooked;  // while keys are read: the modes before
  bool fWindowsShown = false;
  bool fForeground = false;
  bool fKeysGone = false;  // the terminal hung up
};

}  // namespace BPrivate
