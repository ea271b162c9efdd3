// TerminalDisplay: windows and alerts drawn on the controlling terminal
// (/dev/tty, never standard output), for a shell or an SSH session.
//
// Windows are boxes in a region below the cursor, redrawn by the
// display's own thread at most kFramesPerSecond times a second from
// copies of their models. Alerts run on the caller's thread, reading
// keys with the tty in non-canonical mode. The terminal is given back as
// it was when the display ends, and also when a signal ends or stops the
// process (and taken again when it is continued).
//
// Threading: AddWindow, WindowChanged and Beep never block on drawing;
// RunAlert runs one alert at a time. All tty output goes through the
// screen's lock.
#pragma once

#include "display/Display.h"
#include "display/terminal/TerminalBoxes.h"
#include "display/terminal/TerminalScreen.h"
#include "support/UniqueFd.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace BPrivate {

class TerminalDisplay final : public Display {
 public:
  static constexpr int kFramesPerSecond = 30;

  // Null, with a one-line reason, when there is no usable terminal.
  static std::unique_ptr<Display> Open(std::string* error);
  ~TerminalDisplay() override;

  void AddWindow(std::shared_ptr<WindowModel> model) override;
  void WindowChanged(WindowModel* model) override;
  int32 RunAlert(const AlertModel& alert) override;
  void Beep() override;

 private:
  struct Window {
    std::shared_ptr<WindowModel> model;
    WindowSnapshot copy;
    bool closed = false;
  };

  TerminalDisplay(UniqueFd tty, UniqueFd wakeRead, UniqueFd wakeWrite);
  void Loop();
  void Wake();
  // Copies the dirty models and redraws the windows' layer.
  void DrawWindows();
  int32 ChooseButton(const AlertModel& alert);

  UniqueFd fTty;
  UniqueFd fWakeRead;
  UniqueFd fWakeWrite;
  TerminalScreen fScreen;
  std::mutex fWindowsLock;
  std::vector<Window> fWindows;
  std::mutex fAlertLock;  // one alert at a time
  std::atomic<bool> fStop{false};
  std::thread fThread;
};

}  // namespace BPrivate
