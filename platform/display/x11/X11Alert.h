// X11Alert: an alert as a dialog window, centred on the screen: an icon
// strip at the left, the text wrapped to the alert's width, the buttons
// at the bottom right with the last (default) one framed thicker.
//
// Choosing: a click on a button, or the keys AlertChoice reads (the
// same as on every display); the window manager's close request
// dismisses, as Escape does, and so does another client's taking the
// window off the screen (unmapping or destroying it): an alert nobody
// can see cannot be answered.
//
// The answer goes to a promise that the alert's caller waits on; an alert
// destroyed unanswered (the display shutting down) answers -1. Display
// thread only.
#pragma once

#include "display/AlertChoice.h"
#include "interface/Display.h"
#include "display/x11/AlertLayout.h"
#include "display/x11/X11Surface.h"

#include <future>
#include <memory>

namespace BPrivate {

class X11Alert : public X11Surface {
 public:
  static std::unique_ptr<X11Alert> Make(X11Context& context,
                                        const AlertModel& alert,
                                        std::promise<int32> answer);
  ~X11Alert() override;

  bool IsAlive() const override { return !fAnswered; }

  // What a screen reader reads and does (a11y/X11Accessibility.h).
  const std::string& Title() const { return fAlert.title; }
  // The text as shown: each line made safe, the newlines kept.
  std::string ShownText() const;
  const std::vector<std::string>& Labels() const { return fAlert.buttons; }
  int32 Focus() const { return fChoice.Focus(); }
  // Mapped, so it has the keyboard focus.
  bool IsUp() const { return fUp; }
  // Chooses button `index` as a click does; ignored out of range.
  void Choose(int32 index);
  // Moves the keyboard focus to button `index`, as Tab would.
  void FocusOn(int32 index);

  void OnMap(const XEvent& event) override;
  void OnUnmap(const XEvent& event) override;
  void OnDestroy(const XEvent&) override { Answer(-1); }
  void OnKeyPress(const XEvent& event) override;
  void OnButtonPress(const XEvent& event) override;
  void OnButtonRelease(const XEvent& event) override;

 protected:
  void OnCloseRequest() override { Answer(-1); }
  void Paint(X11Painter& painter) override;

 private:
  X11Alert(X11Context& context, const AlertModel& alert, AlertLayout layout,
           std::promise<int32> answer);

  // Sends the answer once; later calls do nothing.
  void Answer(int32 index);
  void Press(const AlertKey& key);
  int32 ButtonAt(int x, int y) const;
  // Publishes where the buttons are and what the text says, for tools
  // and tests.
  void Publish();
  void PaintButton(X11Painter& painter, int32 index) const;

  AlertModel fAlert;
  AlertLayout fLayout;
  std::promise<int32> fAnswer;
  bool fAnswered = false;
  AlertChoice fChoice;
  int32 fPressed = -1;
  bool fUp = false;
};

}  // namespace BPrivate
