#include "display/x11/X11Display.h"

#include "display/Displays.h"
#include "display/x11/X11Context.h"
#include "display/x11/X11Server.h"

namespace BPrivate {

X11Display::X11Display(std::unique_ptr<X11Context> context) {
  fThread = std::thread([this, owned = std::move(context)]() mutable {
    X11Server server(std::move(owned), fQueue);
    server.Run();
  });
}

X11Display::~X11Display() {
  fQueue.Stop();
  // When the X server goes away, Xlib ends the process from the display
  // thread itself (as it does for every X client); the static
  // destructors then run there, and the thread cannot wait for itself.
  if (fThread.get_id() == std::this_thread::get_id()) {
    fThread.detach();
    return;
  }
  fThread.join();
}

void X11Display::AddWindow(std::shared_ptr<WindowModel> model) {
  DisplayRequest request;
  request.kind = DisplayRequest::kAddWindow;
  request.model = std::move(model);
  fQueue.Push(std::move(request));
}

void X11Display::WindowChanged(WindowModel* model) {
  DisplayRequest request;
  request.kind = DisplayRequest::kWindowChanged;
  request.changed = model;
  fQueue.Push(std::move(request));
}

int32 X11Display::RunAlert(const AlertModel& alert) {
  if (alert.buttons.empty()) return -1;
  DisplayRequest request;
  request.kind = DisplayRequest::kAlert;
  request.alert = alert;
  std::future<int32> answer = request.answer.get_future();
  fQueue.Push(std::move(request));
  return answer.get();
}

void X11Display::Beep() {
  DisplayRequest request;
  request.kind = DisplayRequest::kBeep;
  fQueue.Push(std::move(request));
}

std::unique_ptr<Display> OpenX11Display(std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  std::unique_ptr<X11Context> context = X11Context::Open(error);
  if (context == nullptr) return nullptr;
  auto display = std::make_unique<X11Display>(std::move(context));
  return display;
}

}  // namespace BPrivate
