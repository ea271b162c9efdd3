// X11Window: a platform window shown as a real top-level X window.
//
// It takes copies of its model's state (under the model's lock, which
// clears `dirty`), then places, maps and draws the X window from the
// copy. Moves made by the user or the window manager are read back from
// the server and written into the model's frame, so BWindow::Frame() is
// true.
//
// Escape in the window, and the window manager's close request on one
// that offers no close box, stop the work it shows (WindowStop.h): such
// a window only reports, and this is how its person ends what it
// reports. Display thread only.
#pragma once

#include "interface/WindowModel.h"
#include "display/x11/X11Surface.h"

#include <memory>
#include <string>
#include <vector>

namespace BPrivate {

class X11Window : public X11Surface {
 public:
  X11Window(X11Context& context, std::shared_ptr<WindowModel> model,
            const WindowSnapshot& first);

  // Brings the X window in line with `state` (place, views, shown) and
  // redraws it.
  void Apply(const WindowSnapshot& state);
  bool IsAlive() const override { return true; }

  void OnConfigure(const XEvent& event) override;
  void OnReparent(const XEvent& event) override;
  void OnMap(const XEvent& event) override;
  void OnUnmap(const XEvent& event) override;
  void OnKeyPress(const XEvent& event) override;

 protected:
  void OnCloseRequest() override;
  void Paint(X11Painter& painter) override;

 private:
  // Reads where the content is on screen and, when it moved, writes that
  // into the model's frame. Only while mapped: a window manager that
  // takes a withdrawn window back puts it where it likes.
  void TrackPosition();

  std::shared_ptr<WindowModel> fModel;
  std::vector<ViewState> fViews;  // as last painted
  // The frame as the model and this window last agreed on it. A model
  // frame that differs is a move asked by the window's side.
  BRect fKnown;
  bool fMapped = false;    // asked to be mapped
  bool fViewable = false;  // mapped, as the server said
  bool fFocused = false;   // took the keyboard once, when first mapped
};

}  // namespace BPrivate
