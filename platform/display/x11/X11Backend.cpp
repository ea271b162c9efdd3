#include "display/x11/X11Backend.h"

#include "display/Displays.h"

#include <array>
#include <cstdio>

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
  table[ClientMessage] = &X11Surface::OnClientMessage;
  table[KeyPress] = &X11Surface::OnKeyPress;
  table[ButtonPress] = &X11Surface::OnButtonPress;
  table[ButtonRelease] = &X11Surface::OnButtonRelease;
  return table;
}();

}  // namespace

X11Backend::X11Backend(std::unique_ptr<X11Context> context)
    : fContext(std::move(context)) {}

X11Backend::~X11Backend() {
  fSurfaces.clear();
  fAlerts.clear();
  fWindows.clear();
  XSync(fContext->Connection(), False);
}

bool X11Backend::Gone() {
  if (fGone || !fContext->Lost()) return fGone;
  fGone = true;
  std::fprintf(stderr, "%sthe X display was lost; going on without windows\n",
               ErrorPrefix().c_str());
  std::fflush(stderr);
  // Xlib's calls do nothing on a lost connection, so this frees only our
  // side; each alert answers -1 as it goes.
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
  ::Display* display = fContext->Connection();
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    Dispatch(event);
  }
  DropAnsweredAlerts();
  Gone();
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
  fAlerts.push_back(X11Alert::Make(*fContext, alert, std::move(answer)));
  fSurfaces[fAlerts.back()->Id()] = fAlerts.back().get();
}

void X11Backend::Beep() {
  if (!Gone()) XBell(fContext->Connection(), 0);
}

void X11Backend::Paint(const std::shared_ptr<WindowModel>& model,
                       const WindowSnapshot& state) {
  if (Gone()) return;
  std::unique_ptr<X11Window>& window = fWindows[model.get()];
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
    return;
  }
  window->Apply(state);
}

void X11Backend::Flush() {
  if (Gone()) return;
  XFlush(fContext->Connection());
  Gone();  // the flush itself may find the connection gone
}

void X11Backend::DropAnsweredAlerts() {
  for (auto it = fAlerts.begin(); it != fAlerts.end();) {
    if ((*it)->IsAlive()) {
      ++it;
      continue;
    }
    fSurfaces.erase((*it)->Id());
    it = fAlerts.erase(it);
  }
}

}  // namespace BPrivate
