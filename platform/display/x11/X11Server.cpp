/*
 * Runs the display thread's loop: each round takes requests, passes X events to surfaces, draws
 * changed windows if a frame is due, drops answered alerts, flushes and sleeps in poll. Window
 * requests only mark a model in fChanged; DrawFrame later brings its X window into line. fSurfaces
 * holds raw pointers to what fWindows and fAlerts own, so its entries must go with their owners.
 * Once the connection is lost, a second loop serves the queue alone.
 */
#include "display/x11/X11Server.h"

#include "display/Displays.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <poll.h>

namespace BPrivate {

namespace {

constexpr auto kFrame = std::chrono::microseconds(1000000 / 60);

// From X event type to the surface's handler.
using EventHandler = void (X11Surface::*)(const XEvent&);
// Indexed by event type and built at compile time. Types not listed stay null, and Dispatch
// ignores them.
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

X11Server::X11Server(std::unique_ptr<X11Context> context, RequestQueue& queue)
    : fContext(std::move(context)),
      fQueue(queue),
      fLastFrame(Clock::now() - kFrame) {}

X11Server::~X11Server() {
  // The raw pointers go first, then their owners, while the context's connection still exists for
  // the destructors to use.
  fSurfaces.clear();
  fAlerts.clear();
  fWindows.clear();
  XSync(fContext->Connection(), False);
}

void X11Server::Run() {
  ::Display* display = fContext->Connection();
  pollfd fds[2] = {{fQueue.WakeFd(), POLLIN, 0},
                   {ConnectionNumber(display), POLLIN, 0}};
  while (HandleRequests()) {
    HandleEvents();
    if (!fChanged.empty() && Clock::now() - fLastFrame >= kFrame) DrawFrame();
    DropAnsweredAlerts();
    // poll does not send Xlib's buffered requests; without this they could wait as long as the
    // thread sleeps.
    XFlush(display);
    if (fContext->Lost()) return RunWithoutServer();
    // Round trips made while drawing may have queued events already.
    if (XQLength(display) > 0) continue;
    // A signal restarts the wait with a newly computed timeout, so a due frame is not put off.
    while (poll(fds, 2, PollTimeout()) < 0 && errno == EINTR) {
    }
  }
}

bool X11Server::HandleRequests() {
  bool stopping = false;
  std::vector<DisplayRequest> requests = fQueue.Take(&stopping);
  for (DisplayRequest& request : requests) {
    // No further round will run to collect an answer, so the alert is answered here instead of
    // being opened.
    if (stopping && request.kind == DisplayRequest::kAlert) {
      request.answer.set_value(-1);
      continue;
    }
    Handle(request);
  }
  return !stopping;
}

void X11Server::Handle(DisplayRequest& request) {
  switch (request.kind) {
    case DisplayRequest::kAddWindow: {
      // Taken before the move below empties request.model.
      WindowModel* key = request.model.get();
      fWindows[key].model = std::move(request.model);
      fChanged.insert(key);
      break;
    }
    case DisplayRequest::kWindowChanged:
      // The pointer is only looked up, not followed, so a change for a window already erased is
      // ignored.
      if (fWindows.count(request.changed) != 0) fChanged.insert(request.changed);
      break;
    case DisplayRequest::kAlert: {
      fAlerts.push_back(X11Alert::Make(*fContext, request.alert,
                                       std::move(request.answer)));
      fSurfaces[fAlerts.back()->Id()] = fAlerts.back().get();
      break;
    }
    case DisplayRequest::kBeep:
      XBell(fContext->Connection(), 0);
      XFlush(fContext->Connection());
      break;
  }
}

void X11Server::HandleEvents() {
  ::Display* display = fContext->Connection();
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    Dispatch(event);
  }
}

void X11Server::Dispatch(const XEvent& event) {
  if (event.type == MappingNotify) {
    // A copy, because the call wants a pointer to a non-const event.
    XMappingEvent mapping = event.xmapping;
    XRefreshKeyboardMapping(&mapping);
    return;
  }
  // Guards the table index: extension events are numbered from LASTEvent up.
  if (event.type < 0 || event.type >= LASTEvent) return;
  EventHandler handler = kEventHandlers[static_cast<size_t>(event.type)];
  auto found = fSurfaces.find(event.xany.window);
  if (handler == nullptr || found == fSurfaces.end()) return;
  (found->second->*handler)(event);
}

void X11Server::DrawFrame() {
  std::unordered_set<WindowModel*> changed;
  // Leaves the set empty for changes to come; a model marked many times since the last frame is
  // drawn once.
  changed.swap(fChanged);
  for (WindowModel* key : changed) {
    auto found = fWindows.find(key);
    if (found == fWindows.end()) continue;
    Sync(found->second);
    // Sync clears the model to say that the window was closed.
    if (found->second.model == nullptr) fWindows.erase(found);
  }
  fLastFrame = Clock::now();
}

void X11Server::Sync(Entry& entry) {
  WindowSnapshot state = WindowSnapshot::Take(*entry.model);
  if (state.closed) {
    // The id must be read before the window is destroyed.
    if (entry.window != nullptr) fSurfaces.erase(entry.window->Id());
    entry.window.reset();
    entry.model.reset();
    return;
  }
  if (entry.window == nullptr) {
    // A window never shown needs no X window yet.
    if (!state.visible) return;
    // The constructor gets the snapshot itself, so Apply is needed only for later changes.
    entry.window =
        std::make_unique<X11Window>(*fContext, entry.model, state);
    fSurfaces[entry.window->Id()] = entry.window.get();
    return;
  }
  entry.window->Apply(state);
}

void X11Server::DropAnsweredAlerts() {
  for (auto it = fAlerts.begin(); it != fAlerts.end();) {
    if ((*it)->IsAlive()) {
      ++it;
      continue;
    }
    // Unregistered first, while the alert still exists to give its id.
    fSurfaces.erase((*it)->Id());
    it = fAlerts.erase(it);
  }
}

void X11Server::RunWithoutServer() {
  std::fprintf(stderr, "%sthe X display was lost; going on without windows\n",
               ErrorPrefix().c_str());
  std::fflush(stderr);
  fSurfaces.clear();
  fAlerts.clear();  // each answers -1
  fWindows.clear();
  fChanged.clear();
  pollfd wake = {fQueue.WakeFd(), POLLIN, 0};
  for (;;) {
    bool stopping = false;
    // The queue is taken before the first wait, so alerts already in it are answered too; other
    // requests are dropped.
    for (DisplayRequest& request : fQueue.Take(&stopping))
      if (request.kind == DisplayRequest::kAlert) request.answer.set_value(-1);
    if (stopping) return;
    while (poll(&wake, 1, -1) < 0 && errno == EINTR) {
    }
  }
}

int X11Server::PollTimeout() const {
  if (fChanged.empty()) return -1;
  // Rounded up, as 0.4 ms cut to 0 would make the loop spin until the frame is due. A change 10 ms
  // after a frame leaves 6.666 ms and waits 7.
  auto left = std::chrono::ceil<std::chrono::milliseconds>(
      fLastFrame + kFrame - Clock::now());
  // An overdue frame gives a negative time, which poll would take as no limit.
  return static_cast<int>(std::max<long>(0, left.count()));
}

}  // namespace BPrivate
