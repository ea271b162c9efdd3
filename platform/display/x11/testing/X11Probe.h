// X11Probe: a second connection to the test's X server that looks at
// what the display under test did: window titles and hints, where
// windows are, the pixels on screen, the input focus.
// Test thread only.
#pragma once

#include "display/x11/PixelRect.h"

#include <GraphicsDefs.h>

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace BPrivate::testing {

// How long a wait may last before a test calls it hung. Only a guard, so
// that a broken test fails instead of hanging: no test asserts on how
// fast anything happens, and this is far beyond any sane run, also under
// a sanitizer on a loaded machine.
constexpr std::chrono::seconds kHangGuard{120};

// Polls `done` until it holds; whether it held. Gives up, saying so on
// stderr, only at the hang guard.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = kHangGuard);

class X11Probe {
 public:
  X11Probe();
  ~X11Probe();
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;

  bool IsOpen() const { return fDisplay != nullptr; }
  ::Display* Connection() const { return fDisplay; }

  // The client window titled `title` (by _NET_WM_NAME), or None.
  Window FindByTitle(const std::string& title);
  std::string NetWmName(Window window);
  std::string WmName(Window window);
  // Where the window's content is on screen; false when it is gone.
  bool ContentPosition(Window window, int* x, int* y);
  bool IsMapped(Window window);
  bool IsReparented(Window window);
  Window Focus();
  // A window property of 32-bit items.
  std::vector<long> Longs(Window window, const char* property);

  rgb_color PixelAt(int x, int y);

  // Maps a window and waits until a window manager reparents it.
  bool WaitForWindowManager();

 private:
  ::Display* fDisplay;
};

}  // namespace BPrivate::testing
