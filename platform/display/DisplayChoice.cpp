// The process's one display: chosen once, on first use, from BE_DISPLAY.
//
// Threading: the first TheDisplay() call makes it under a mutex; later
// calls read an atomic pointer. SetDisplay (tests) swaps it; the caller
// makes sure nobody is using the old one. At exit the display is
// destroyed (its thread joined, the terminal given back) and a none
// display answers any late caller.
#include "interface/Display.h"

#include "support/SafeText.h"
#include "display/Displays.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace BPrivate {
namespace {

void Complain(const std::string& line) {
  std::fprintf(stderr, "%s%s\n", ErrorPrefix().c_str(), line.c_str());
}

// Opens the display named `name`; on failure a line on standard error and
// the none display.
std::unique_ptr<Display> OpenNamed(const std::string& name) {
  std::string error;
  std::unique_ptr<Display> display;
  if (name == "none") return MakeNoneDisplay();
  if (name == "x11") {
    display = OpenX11Display(&error);
  } else if (name == "terminal") {
    display = OpenTerminalDisplay(&error);
  } else {
    Complain("unknown BE_DISPLAY \"" + Sanitize(name) +
             "\" (use x11, terminal or none); no display");
    return MakeNoneDisplay();
  }
  if (display == nullptr) {
    Complain("cannot open the " + name + " display: " + error);
    return MakeNoneDisplay();
  }
  return display;
}

std::unique_ptr<Display> Choose() {
  const char* named = std::getenv("BE_DISPLAY");
  if (named != nullptr && *named != '\0') return OpenNamed(named);
  std::string ignored;
  const char* x = std::getenv("DISPLAY");
  if (x != nullptr && *x != '\0') {
    if (auto display = OpenX11Display(&ignored)) return display;
  }
  // The terminal display opens exactly when /dev/tty does.
  if (auto display = OpenTerminalDisplay(&ignored)) return display;
  return MakeNoneDisplay();
}

struct Holder {
  std::mutex lock;
  std::unique_ptr<Display> owned;
  std::atomic<Display*> current{nullptr};

  ~Holder() {
    // Late callers (threads still running at exit) get a display that
    // does nothing; it stays reachable, so it is not a leak.
    static Display* const late = MakeNoneDisplay().release();
    std::lock_guard<std::mutex> hold(lock);
    current.store(late, std::memory_order_release);
    owned.reset();
  }
};

Holder& TheHolder() {
  static Holder holder;
  return holder;
}

}  // namespace

std::string ErrorPrefix() {
  const char* name = program_invocation_short_name;
  return Sanitize(name != nullptr && *name != '\0' ? name : "be") + ": ";
}

Display& TheDisplay() {
  Holder& holder = TheHolder();
  if (Display* display = holder.current.load(std::memory_order_acquire))
    return *display;
  std::lock_guard<std::mutex> hold(holder.lock);
  if (holder.owned == nullptr) {
    holder.owned = Choose();
    holder.current.store(holder.owned.get(), std::memory_order_release);
  }
  return *holder.owned;
}

std::unique_ptr<Display> SetDisplay(std::unique_ptr<Display> display) {
  Holder& holder = TheHolder();
  std::lock_guard<std::mutex> hold(holder.lock);
  std::unique_ptr<Display> previous = std::move(holder.owned);
  holder.owned = std::move(display);
  holder.current.store(holder.owned.get(), std::memory_order_release);
  return previous;
}

}  // namespace BPrivate
