// DisplayLoop: a real display's face to the rest of the layer, and its
// thread. Every call queues a request for the display thread; RunAlert
// then waits for the alert's answer, the same on every display. The
// thread polls the queue's wake-up and the backend's input together and
// paints the windows whose models changed at most once a frame: a change
// is painted within one frame, and a flood costs no more than the frames
// painted.
//
// Threading: any thread may call it. The destructor (at process exit
// too) stops the display thread and joins it; the backend is destroyed
// there, so a waiting alert answers -1.
#pragma once

#include "interface/Display.h"
#include "display/DisplayBackend.h"
#include "display/RequestQueue.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace BPrivate {

class DisplayLoop final : public Display {
 public:
  // A loop that paints at most `framesPerSecond` frames a second; null
  // with a one-line reason when it cannot make its wake-up.
  static std::unique_ptr<DisplayLoop> Make(int framesPerSecond,
                                           std::string* error);
  ~DisplayLoop() override;

  // The descriptor signal handlers may signal (WakeEvent::Signal) to
  // have the backend's Woken() called.
  int WakeFd() const { return fQueue->WakeFd(); }
  // Starts the display thread, which runs `backend` until the end. False
  // with a one-line reason when no thread can be had (threads or memory
  // used up); the backend is gone by then, and what it changed with it.
  bool Start(std::unique_ptr<DisplayBackend> backend, std::string* error);

  void AddWindow(std::shared_ptr<WindowModel> model) override;
  void WindowChanged(WindowModel* model) override;
  int32 RunAlert(const AlertModel& alert) override;
  void Beep() override;

 private:
  DisplayLoop(std::chrono::microseconds frame,
              std::unique_ptr<RequestQueue> queue);
  void Push(DisplayRequest request);

  const std::chrono::microseconds fFrame;
  // Made before the loop, so that a display without its wake-up is never
  // made at all.
  const std::unique_ptr<RequestQueue> fQueue;
  std::thread fThread;
};

}  // namespace BPrivate
