// DisplayBackend: what a real display (X11, terminal) does on the
// display thread. The DisplayLoop owns the thread, the request queue,
// the windows' models and the frame pacing; a backend only reads its
// input, shows alerts and paints window snapshots.
//
// Threading: made on the opening thread, then used and destroyed on the
// display thread alone.
#pragma once

#include "interface/Display.h"
#include "interface/WindowModel.h"

#include <future>
#include <memory>

namespace BPrivate {

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;

  // The descriptor to poll for input beside the wake-up, or -1 while
  // there is nothing to read.
  virtual int InputFd() const = 0;
  // Input already read from the descriptor but not handled yet (Xlib's
  // event queue): the loop handles it before it sleeps.
  virtual bool HasQueuedInput() const { return false; }
  // Handles the input that is there; never waits for more than the rest
  // of what arrived.
  virtual void ReadInput() = 0;
  // Every wake-up: for what signal handlers flagged.
  virtual void Woken() {}

  // Shows `alert`; the backend sets `answer` once, -1 when it goes
  // unanswered (also when the backend is destroyed first).
  virtual void StartAlert(const AlertModel& alert,
                          std::promise<int32> answer) = 0;
  virtual void Beep() = 0;

  // A window's state, copied out of its model at most once a frame. The
  // first call comes when the window was added; a closed state is the
  // last call for that model.
  virtual void Paint(const std::shared_ptr<WindowModel>& model,
                     const WindowSnapshot& state) = 0;
  // After the frame's windows were painted.
  virtual void FrameDone() {}
  // At the end of every round of the loop, before it sleeps.
  virtual void Flush() {}
};

}  // namespace BPrivate
