// X11Probe: a second connection to the test's X server that looks at
// what the program under test did: window titles and hints, where
// windows are, the pixels on screen, the input focus.
// Test thread only.
#pragma once

#include <GraphicsDefs.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace qdtest {

class X11Probe {
 public:
  // On DISPLAY, or on `display` when given.
  explicit X11Probe(const char* display = nullptr);
  ~X11Probe();
  X11Probe(const X11Probe&) = delete;
  X11Probe& operator=(const X11Probe&) = delete;

  bool IsOpen() const { return fDisplay != nullptr; }
  ::Display* Connection() const { return fDisplay; }

  // The client window titled `title` (by _NET_WM_NAME), or None.
  Window FindByTitle(const std::string& title);
  std::string NetWmName(Window window);
  // A window property of UTF8_STRING type; empty when there is none.
  std::string Utf8Property(Window window, const char* property);
  std::string WmName(Window window);
  // Where the window's content is on screen; false when it is gone.
  bool ContentPosition(Window window, int* x, int* y);
  bool IsMapped(Window window);
  bool IsReparented(Window window);
  Window Focus();
  // A window property of 32-bit items.
  std::vector<long> Longs(Window window, const char* property);

  rgb_color PixelAt(int x, int y);

 private:
  ::Display* fDisplay;
};

}  // namespace qdtest
