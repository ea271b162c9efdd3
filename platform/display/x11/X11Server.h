// X11Server: the display thread's side of the X11 display, the
// platform's "server". It owns the connection, the windows and the
// alerts; it polls the X connection and the request queue together,
// turns X events into model updates and answers, and draws the windows
// whose models changed, at most once a frame (a change is drawn within
// one frame; a flood costs no more than the frames drawn).
//
// Threading: made and run on the display thread, which alone touches
// Xlib and Xft; it reaches models only under their locks.
#pragma once

#include "display/x11/RequestQueue.h"
#include "display/x11/X11Alert.h"
#include "display/x11/X11Context.h"
#include "display/x11/X11Window.h"

#include <chrono>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace BPrivate {

class X11Server {
 public:
  X11Server(std::unique_ptr<X11Context> context, RequestQueue& queue);
  ~X11Server();  // destroys the windows (alerts answer -1), then closes

  // Runs until the queue is stopped. When the connection is lost, the
  // windows are dropped and the rest of the run goes on without a
  // server: alerts answer -1 (nothing that asks first goes ahead) and
  // windows are not drawn, while their loopers go on as ever.
  void Run();

 private:
  struct Entry {
    std::shared_ptr<WindowModel> model;
    std::unique_ptr<X11Window> window;
  };
  using Clock = std::chrono::steady_clock;

  // False once the queue was stopped.
  bool HandleRequests();
  void Handle(DisplayRequest& request);
  void HandleEvents();
  void Dispatch(const XEvent& event);
  void DrawFrame();
  void Sync(Entry& entry);
  void DropAnsweredAlerts();
  int PollTimeout() const;
  void RunWithoutServer();

  std::unique_ptr<X11Context> fContext;
  RequestQueue& fQueue;
  std::unordered_map<WindowModel*, Entry> fWindows;
  std::unordered_set<WindowModel*> fChanged;  // to copy at the next frame
  std::vector<std::unique_ptr<X11Alert>> fAlerts;
  std::unordered_map<Window, X11Surface*> fSurfaces;
  Clock::time_point fLastFrame;
};

}  // namespace BPrivate
