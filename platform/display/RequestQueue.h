// RequestQueue: how other threads reach the display thread. Pushing
// takes a short lock and wakes the display thread through an eventfd
// only when the queue was empty, so a burst costs one wake-up.
//
// Threading: Push and Stop from any thread; Take and the wake-up
// descriptor belong to the display thread.
#pragma once

#include "interface/Display.h"
#include "interface/WindowModel.h"
#include "display/WakeEvent.h"

#include <future>
#include <memory>
#include <mutex>
#include <vector>

namespace BPrivate {

struct DisplayRequest {
  enum Kind { kAddWindow, kWindowChanged, kAlert, kBeep };
  Kind kind = kBeep;
  std::shared_ptr<WindowModel> model;  // kAddWindow
  WindowModel* changed = nullptr;      // kWindowChanged
  AlertModel alert;                    // kAlert
  std::promise<int32> answer;          // kAlert
};

class RequestQueue {
 public:
  bool IsValid() const { return fWake.IsValid(); }

  // False (and `request` dropped, an alert answered -1) once stopping.
  bool Push(DisplayRequest request);
  // Refuses later pushes and wakes the display thread to end.
  void Stop();

  // What was pushed so far, and whether the display thread should end.
  std::vector<DisplayRequest> Take(bool* stopping);
  int WakeFd() const { return fWake.Fd(); }

 private:
  std::mutex fLock;
  std::vector<DisplayRequest> fRequests;
  bool fStopping = false;
  WakeEvent fWake;
};

}  // namespace BPrivate
