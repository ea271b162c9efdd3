// X11Backend: the X11 display on the display thread. It owns the
// connection, the windows and the alerts; it turns X events into model
// updates and answers, and puts window snapshots on screen.
//
// Threading: display thread only (Xlib and Xft are used from it alone);
// it reaches models only under their locks. Destroying it destroys the
// windows (alerts answer -1), then closes the connection.
//
// A lost connection (the server ended, the client was killed from it, a
// logout) does not end the process: the backend says so once on
// standard error, drops its windows and alerts, and from then on answers
// every alert -1 at once (so nothing that asks first goes ahead) and
// paints nothing, while the windows' loopers go on as ever.
#pragma once

#include "display/DisplayBackend.h"
#include "display/x11/X11Alert.h"
#include "display/x11/X11Context.h"
#include "display/x11/X11Window.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace BPrivate {

class X11Backend final : public DisplayBackend {
 public:
  explicit X11Backend(std::unique_ptr<X11Context> context);
  ~X11Backend() override;

  int InputFd() const override;
  bool HasQueuedInput() const override;
  void ReadInput() override;
  void StartAlert(const AlertModel& alert,
                  std::promise<int32> answer) override;
  void Beep() override;
  void Paint(const std::shared_ptr<WindowModel>& model,
             const WindowSnapshot& state) override;
  void Flush() override;

 private:
  void Dispatch(const XEvent& event);
  void DropAnsweredAlerts();
  // True once the connection is lost; the first time, drops everything.
  bool Gone();

  std::unique_ptr<X11Context> fContext;
  // A model has an X window once it was first shown.
  std::unordered_map<WindowModel*, std::unique_ptr<X11Window>> fWindows;
  std::vector<std::unique_ptr<X11Alert>> fAlerts;
  std::unordered_map<Window, X11Surface*> fSurfaces;
  bool fGone = false;
};

}  // namespace BPrivate
