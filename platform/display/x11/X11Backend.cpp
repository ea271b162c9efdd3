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
//
// Opening it: the connection is made on the opening thread, so that a
// failure is reported at once; from then on only the display thread uses
// it.
#include "display/Displays.h"
#include "support/Translation.h"

#include "display/DisplayBackend.h"
#include "display/DisplayLoop.h"
#include "display/x11/X11Alert.h"
#include "display/x11/X11Connect.h"
#include "display/x11/X11Context.h"
#include "display/x11/X11Window.h"
#include "display/x11/a11y/X11Accessibility.h"

#include <array>
#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace BPrivate {

namespace {

// From X event type to the surface's handler.
using EventHandler = void (X11Surface::*)(const XEvent&);
constexpr std::array<EventHandler, LASTEvent> kEventHandlers = [] {
  std::array<EventHandler, LASTEvent> table{};
  table[Expose] = &X11Surface::OnExpose;
  table[ConfigureNotify] = &X11Surface::OnConfigure;
  table[ReparentNotify] = &X11Surface::OnReparent;
  table[MapNotify] = &X11Surface::OnMap;
  table[UnmapNotify] = &X11Surface::OnUnmap;
  table[DestroyNotify] = &X11Surface::OnDestroy;
  table[ClientMessage] = &X11Surface::OnClientMessage;
  table[KeyPress] = &X11Surface::OnKeyPress;
  table[ButtonPress] = &X11Surface::OnButtonPress;
  table[ButtonRelease] = &X11Surface::OnButtonRelease;
  return table;
}();

class X11Backend final : public DisplayBackend {
 public:
  X11Backend(std::unique_ptr<X11Context> context, int wakeFd);
  ~X11Backend() override;

  int InputFd() const override;
  bool HasQueuedInput() const override;
  void ReadInput() override;
  void Woken() override;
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
  // What a screen reader is told of the alerts, and what it asked.
  void TellAlerts();
  void ServeAccessibility();

  std::unique_ptr<X11Context> fContext;
  // A model has an X window once it was first shown.
  std::unordered_map<WindowModel*, std::unique_ptr<X11Window>> fWindows;
  std::vector<std::unique_ptr<X11Alert>> fAlerts;
  std::unordered_map<Window, X11Surface*> fSurfaces;
  bool fGone = false;
  // Null without an accessibility bus.
  std::unique_ptr<X11Accessibility> fAccess;
};

}  // namespace

X11Backend::X11Backend(std::unique_ptr<X11Context> context, int wakeFd)
    : fContext(std::move(context)),
      fAccess(X11Accessibility::Start(fContext->Connection(), wakeFd)) {}

X11Backend::~X11Backend() {
  ServerWatch::Busy busy(fContext->Watch());
  fAccess.reset();
  fSurfaces.clear();
  fAlerts.clear();
  fWindows.clear();
  XSync(fContext->Connection(), False);
}

bool X11Backend::Gone() {
  if (fGone || !fContext->Lost()) return fGone;
  fGone = true;
  // A server given up by the watch is named first: it is still there.
  if (fContext->Unanswered())
    std::fprintf(stderr, "%s%s\n", ErrorPrefix().c_str(),
                 NoAnswerWithin(kServerBound).c_str());
  std::fprintf(stderr, "%s%s\n", ErrorPrefix().c_str(),
               _("the X display was lost; going on without windows"));
  std::fflush(stderr);
  // Xlib's calls do nothing on a lost connection, so this frees only our
  // side; each alert answers -1 as it goes.
  fAccess.reset();
  fSurfaces.clear();
  fAlerts.clear();
  fWindows.clear();
  return true;
}

int X11Backend::InputFd() const {
  return fGone ? -1 : ConnectionNumber(fContext->Connection());
}

bool X11Backend::HasQueuedInput() const {
  // Round trips made while painting may have queued events already.
  return !fGone && XQLength(fContext->Connection()) > 0;
}

void X11Backend::ReadInput() {
  if (Gone()) return;
  ServerWatch::Busy busy(fContext->Watch());
  ::Display* display = fContext->Connection();
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    Dispatch(event);
  }
  DropAnsweredAlerts();
  TellAlerts();
  Gone();
}

void X11Backend::Woken() {
  if (fAccess != nullptr && !Gone()) ServeAccessibility();
}

void X11Backend::TellAlerts() {
  if (fAccess == nullptr) return;
  for (const std::unique_ptr<X11Alert>& alert : fAlerts)
    fAccess->Alert(alert->Id(), alert->Title(), alert->ShownText(),
                   alert->Labels(), alert->Focus(), alert->IsUp());
}

void X11Backend::ServeAccessibility() {
  for (const AccessibleRequest& request : fAccess->TakeRequests()) {
    for (const std::unique_ptr<X11Alert>& alert : fAlerts) {
      if (alert->Id() != request.id) continue;
      if (request.kind == AccessibleRequest::kPress)
        alert->Choose(request.button);
      else
        alert->FocusOn(request.button);
    }
  }
  DropAnsweredAlerts();
  TellAlerts();
}

void X11Backend::Dispatch(const XEvent& event) {
  if (event.type == MappingNotify) {
    XMappingEvent mapping = event.xmapping;
    XRefreshKeyboardMapping(&mapping);
    return;
  }
  if (event.type < 0 || event.type >= LASTEvent) return;
  EventHandler handler = kEventHandlers[static_cast<size_t>(event.type)];
  auto found = fSurfaces.find(event.xany.window);
  if (handler == nullptr || found == fSurfaces.end()) return;
  (found->second->*handler)(event);
}

void X11Backend::StartAlert(const AlertModel& alert,
                            std::promise<int32> answer) {
  if (Gone()) {
    answer.set_value(-1);
    return;
  }
  ServerWatch::Busy busy(fContext->Watch());
  fAlerts.push_back(X11Alert::Make(*fContext, alert, std::move(answer)));
  fSurfaces[fAlerts.back()->Id()] = fAlerts.back().get();
  TellAlerts();
}

void X11Backend::Beep() {
  if (Gone()) return;
  ServerWatch::Busy busy(fContext->Watch());
  XBell(fContext->Connection(), 0);
}

void X11Backend::Paint(const std::shared_ptr<WindowModel>& model,
                       const WindowSnapshot& state) {
  if (Gone()) return;
  ServerWatch::Busy busy(fContext->Watch());
  std::unique_ptr<X11Window>& window = fWindows[model.get()];
  if (fAccess != nullptr && window != nullptr)
    fAccess->Window(window->Id(), state);
  if (state.closed) {
    if (window != nullptr) fSurfaces.erase(window->Id());
    fWindows.erase(model.get());
    return;
  }
  if (window == nullptr) {
    // A window never shown needs no X window yet.
    if (!state.visible) {
      fWindows.erase(model.get());
      return;
    }
    window = std::make_unique<X11Window>(*fContext, model, state);
    fSurfaces[window->Id()] = window.get();
    if (fAccess != nullptr) fAccess->Window(window->Id(), state);
    return;
  }
  window->Apply(state);
}

void X11Backend::Flush() {
  if (Gone()) return;
  {
    ServerWatch::Busy busy(fContext->Watch());
    XFlush(fContext->Connection());
  }
  Gone();  // the flush itself may find the connection gone
}

void X11Backend::DropAnsweredAlerts() {
  for (auto it = fAlerts.begin(); it != fAlerts.end();) {
    if ((*it)->IsAlive()) {
      ++it;
      continue;
    }
    fSurfaces.erase((*it)->Id());
    if (fAccess != nullptr) fAccess->Gone((*it)->Id());
    it = fAlerts.erase(it);
  }
}

extern "C" Display* be_open_x11_display(std::string* error, bool* fault) {
  *fault = true;
  std::unique_ptr<DisplayLoop> loop = DisplayLoop::Make(60, error);
  if (loop == nullptr) return nullptr;
  std::unique_ptr<X11Context> context = X11Context::Open(error, fault);
  if (context == nullptr) return nullptr;
  const int wakeFd = loop->WakeFd();
  if (!loop->Start(std::make_unique<X11Backend>(std::move(context), wakeFd),
                   error))
    return nullptr;
  return loop.release();
}

}  // namespace BPrivate
