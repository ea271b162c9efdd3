// X11Display: the X11 display's face to the rest of the layer. Every
// call only queues a request for the display thread (X11Server), which
// owns the connection; RunAlert then waits for the alert's answer.
//
// Threading: any thread may call it. The destructor (at process exit
// too) stops the display thread and joins it; open windows are
// destroyed and a waiting alert answers -1. A lost X server ends the
// process, as Xlib does for every client, with status 1.
#pragma once

#include "display/Display.h"
#include "display/x11/RequestQueue.h"

#include <memory>
#include <thread>

namespace BPrivate {

class X11Context;

class X11Display final : public Display {
 public:
  explicit X11Display(std::unique_ptr<X11Context> context);
  ~X11Display() override;

  void AddWindow(std::shared_ptr<WindowModel> model) override;
  void WindowChanged(WindowModel* model) override;
  int32 RunAlert(const AlertModel& alert) override;
  void Beep() override;

 private:
  RequestQueue fQueue;
  std::thread fThread;
};

}  // namespace BPrivate
