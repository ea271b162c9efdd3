// The display: one per process, owning the connection to the screen.
//
// Windows hand their models to the display and tell it when something
// changed; the display redraws changed windows at its own frame rate, on
// its own thread, so a flood of changes costs no more than the frames
// drawn. RunAlert blocks the calling thread until the alert is answered;
// the real displays show it and read its keys on their own thread.
//
// Implementations: x11, terminal, none, and a recording one for tests.
#pragma once

#include <Alert.h>

#include <memory>
#include <string>
#include <vector>

namespace BPrivate {

struct WindowModel;

struct AlertModel {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // one to three; the last is default
  button_width width = B_WIDTH_AS_USUAL;
  alert_type type = B_INFO_ALERT;
  // Laid out mirrored, for a language written right to left: text to the
  // right, the icon at the right edge, the buttons from the left with the
  // default one leftmost.
  bool rightToLeft = false;
};

class Display {
 public:
  virtual ~Display() = default;

  // A window was made. The display keeps the model until it sees
  // `closed`.
  virtual void AddWindow(std::shared_ptr<WindowModel> model) = 0;
  // The model changed (shown, hidden, moved, views, closed). Cheap and
  // non-blocking; called on the window's side after it set `dirty`.
  virtual void WindowChanged(WindowModel* model) = 0;
  // Blocks until a button is chosen: its index, or -1 when none was.
  virtual int32 RunAlert(const AlertModel& alert) = 0;
  virtual void Beep() = 0;
};

// The process's display, made on first use from BE_DISPLAY (x11,
// terminal, none; unset: x11 when the X server answers, else terminal
// when /dev/tty opens, else none). A display that is named but cannot be
// opened prints one line on standard error and falls back to none.
Display& TheDisplay();

// Runs `alert` on the process's display, its words first through the
// host's filter, then looked up in the person's language by their exact
// English text (the buttons too), and tells the host's observer (display/DisplayObserver.h)
// how it was answered.
int32 RunAlertOnTheDisplay(const AlertModel& alert);

// Replaces the process's display (tests). Returns the previous one.
std::unique_ptr<Display> SetDisplay(std::unique_ptr<Display> display);

}  // namespace BPrivate
