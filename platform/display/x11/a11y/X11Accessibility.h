// X11Accessibility: the X11 display's side of the accessibility bus. When
// the session has a bus (BusChoice), it starts one thread that loads the
// module (libbe-x11-a11y.so, beside this one) and lets it run the bus;
// with none, Start gives null and nothing is loaded, started or said, so
// a run without a bus is the same as a run of a display without this.
//
// Threading: the display thread alone calls it. It tells the module
// plain copies (AccessibleNote) through a queue and never waits for the
// module or the bus; a screen reader's presses come back through the
// same queue, and the display's wake-up (`wakeFd`) is signalled so that
// the display thread acts on them at once (TakeRequests, from the
// backend's Woken). The module's thread owns everything of GLib and ATK.
#pragma once

#include "display/x11/a11y/AccessibleNote.h"
#include "interface/WindowModel.h"

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace BPrivate {

class AccessibleChannel;

class X11Accessibility {
 public:
  // Null when the session has no accessibility bus (or NO_AT_BRIDGE=1).
  // `display` is the display thread's Xlib connection, read once here.
  static std::unique_ptr<X11Accessibility> Start(void* display, int wakeFd);
  ~X11Accessibility();
  X11Accessibility(const X11Accessibility&) = delete;
  X11Accessibility& operator=(const X11Accessibility&) = delete;

  // An alert's state; told again only when its focus or activation
  // changed.
  void Alert(uint64_t id, const std::string& title, const std::string& text,
             const std::vector<std::string>& buttons, int32_t focus,
             bool active);
  // A window's state as painted; told only when what a screen reader
  // reads of it changed, so at most once a frame.
  void Window(uint64_t id, const WindowSnapshot& state);
  void Gone(uint64_t id);

  std::vector<AccessibleRequest> TakeRequests();

 private:
  explicit X11Accessibility(std::shared_ptr<AccessibleChannel> channel);
  void Tell(AccessibleNote note);

  std::shared_ptr<AccessibleChannel> fChannel;
  std::thread fThread;
  std::future<void> fDone;
  // What each window was last told as.
  std::unordered_map<uint64_t, AccessibleNote> fTold;
};

// What a screen reader reads of a window's views: the text views' texts
// and the status bar.
AccessibleNote WindowNote(uint64_t id, const WindowSnapshot& state);

}  // namespace BPrivate
