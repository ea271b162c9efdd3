// alert-watch: tells bench/remove-bench when a window shows on an X
// server. It watches the root window for top-level windows being mapped;
// a mapped window counts as shown once its picture is more than its
// background (the programs under test paint a whole window at once, from
// a buffer). For each, one line on standard output: the CLOCK_MONOTONIC
// time at which it was seen, in seconds, and the window's id. "ready" comes
// first, once the watch is in place. Ends when standard input closes.
//
// The picture is read every half millisecond once the window is mapped
// (X has no event for another client's drawing without an extension);
// that polling is part of what is measured, at most that long.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <set>

namespace {

double Now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Whether the window holds any pixel other than its first one. False
// while it cannot be read (not viewable yet, or gone).
bool ShowsMoreThanBackground(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) ||
      attributes.map_state != IsViewable || attributes.width <= 0 ||
      attributes.height <= 0)
    return false;
  XImage* image =
      XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  const unsigned long first = XGetPixel(image, 0, 0);
  bool more = false;
  for (int y = 0; y < attributes.height && !more; ++y)
    for (int x = 0; x < attributes.width && !more; ++x)
      more = XGetPixel(image, x, y) != first;
  XDestroyImage(image);
  return more;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }  // windows come and go

}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "alert-watch: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  std::printf("ready\n");
  std::fflush(stdout);

  std::set<Window> waiting;  // mapped, not seen painted yet
  for (;;) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display))
        waiting.insert(event.xmap.window);
      else if (event.type == UnmapNotify || event.type == DestroyNotify)
        waiting.erase(event.xany.window);
    }
    for (auto it = waiting.begin(); it != waiting.end();) {
      if (!ShowsMoreThanBackground(display, *it)) {
        ++it;
        continue;
      }
      std::printf("%.6f %lu\n", Now(), *it);
      std::fflush(stdout);
      it = waiting.erase(it);
    }
    // Input from the server, or half a millisecond while a mapped window
    // has not been seen painted; standard input closing ends the watch.
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
    const timespec halfMillisecond = {0, 500000};
    if (ppoll(fds, 2, waiting.empty() ? nullptr : &halfMillisecond, nullptr) > 0 &&
        fds[1].revents != 0) {
      char buffer[64];
      if (read(0, buffer, sizeof buffer) <= 0) break;
    }
  }
  XCloseDisplay(display);
  return 0;
}
