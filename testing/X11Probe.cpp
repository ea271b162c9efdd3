/*
 * Asks the X server about windows and pixels over a connection of its own, opened by the
 * constructor and closed by the destructor. Each query is a direct Xlib call whose result is
 * copied into a plain value, and what Xlib allocated is freed before returning. The queries use
 * the connection unchecked, so a caller must see IsOpen return true first.
 */
#include "X11Probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdio>

namespace qdtest {

namespace {

// Scales one colour channel to 0..255. For mask 0xF800 the shift is 11 and the maximum 31, so a
// channel value of 16 gives 16 * 255 / 31 = 131.
uint8 Channel(unsigned long pixel, unsigned long mask) {
  // An empty mask has no set bit for the loop below to stop at.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  unsigned long value = (pixel & mask) >> shift;
  unsigned long max = mask >> shift;
  return static_cast<uint8>(value * 255 / max);
}

}  // namespace

X11Probe::X11Probe(const char* display) : fDisplay(XOpenDisplay(display)) {}

X11Probe::~X11Probe() {
  if (fDisplay != nullptr) XCloseDisplay(fDisplay);
}

std::string X11Probe::NetWmName(Window window) {
  return Utf8Property(window, "_NET_WM_NAME");
}

std::string X11Probe::Utf8Property(Window window, const char* property) {
  Atom name = XInternAtom(fDisplay, property, False);
  Atom utf8 = XInternAtom(fDisplay, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string result;
  // The length is in 32-bit units, so at most 256 KiB are read and a longer value is cut.
  if (XGetWindowProperty(fDisplay, window, name, 0, 1 << 16, False, utf8, &type,
                         &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == utf8 && format == 8)
      result.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return result;
}

std::string X11Probe::WmName(Window window) {
  char* name = nullptr;
  std::string result;
  if (XFetchName(fDisplay, window, &name) != 0 && name != nullptr) {
    result = name;
    XFree(name);
  }
  return result;
}

Window X11Probe::FindByTitle(const std::string& title) {
  // Searches the whole window tree from the root, with a stack in place of recursion. XQueryTree
  // lists children bottom to top, so the topmost is looked at first.
  std::vector<Window> pending{DefaultRootWindow(fDisplay)};
  while (!pending.empty()) {
    Window window = pending.back();
    pending.pop_back();
    if (NetWmName(window) == title) return window;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(fDisplay, window, &root, &parent, &children, &count) == 0)
      continue;
    pending.insert(pending.end(), children, children + count);
    if (children != nullptr) XFree(children);
  }
  return None;
}

bool X11Probe::ContentPosition(Window window, int* x, int* y) {
  Window child;
  return XTranslateCoordinates(fDisplay, window, DefaultRootWindow(fDisplay),
                               0, 0, x, y, &child) != 0;
}

bool X11Probe::IsMapped(Window window) {
  XWindowAttributes attributes;
  // IsViewable asks that the ancestors are mapped too, so a mapped window inside an unmapped one
  // gives false.
  return XGetWindowAttributes(fDisplay, window, &attributes) != 0 &&
         attributes.map_state == IsViewable;
}

bool X11Probe::IsReparented(Window window) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(fDisplay, window, &root, &parent, &children, &count) == 0)
    return false;
  if (children != nullptr) XFree(children);
  // A top-level window starts as a child of the root; a window manager that frames it puts its own
  // window in between.
  return parent != root;
}

Window X11Probe::Focus() {
  Window focus;
  int revert;
  XGetInputFocus(fDisplay, &focus, &revert);
  return focus;
}

std::vector<long> X11Probe::Longs(Window window, const char* property) {
  Atom atom = XInternAtom(fDisplay, property, False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<long> result;
  if (XGetWindowProperty(fDisplay, window, atom, 0, 1024, False,
                         AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    if (format == 32) {
      // Xlib hands out 32-bit items as an array of long, even where long has 64 bits, so the cast
      // must be to long.
      auto values = reinterpret_cast<long*>(data);
      result.assign(values, values + count);
    }
    XFree(data);
  }
  return result;
}

rgb_color X11Probe::PixelAt(int x, int y) {
  XImage* image = XGetImage(fDisplay, DefaultRootWindow(fDisplay), x, y, 1, 1,
                            AllPlanes, ZPixmap);
  // Alpha tells failure from black: it is 0 here and 255 for a pixel that was read.
  if (image == nullptr) return {0, 0, 0, 0};
  unsigned long pixel = XGetPixel(image, 0, 0);
  rgb_color color{Channel(pixel, image->red_mask),
                  Channel(pixel, image->green_mask),
                  Channel(pixel, image->blue_mask), 255};
  XDestroyImage(image);
  return color;
}

}  // namespace qdtest
