// The process's one display: chosen once, on first use, from BE_DISPLAY.
//
// Threading: the first TheDisplay() call makes it under a mutex; later
// calls read an atomic pointer. SetDisplay (tests) swaps it; the caller
// makes sure nobody is using the old one. At exit the display is
// destroyed (its thread joined, the terminal given back) and a none
// display answers any late caller.
#include "interface/Display.h"

#include "support/ProgramName.h"
#include "support/SafeText.h"
#include "display/Displays.h"
#include "display/DisplayObserver.h"
#include "display/AlertTextFilter.h"
#include "display/DisplayProbe.h"
#include "support/Timeline.h"
#include "support/Translation.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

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

struct Chosen {
  std::unique_ptr<Display> display;
  DisplayKind kind;
};

Chosen None() { return {MakeNoneDisplay(), DisplayKind::kNone}; }

// Opens the display named `name`; on failure a line on standard error and
// the none display.
Chosen OpenNamed(const std::string& name) {
  std::string error;
  Chosen chosen;
  if (name == "none") return None();
  if (name == "x11") {
    chosen = {OpenX11Display(&error), DisplayKind::kX11};
  } else if (name == "terminal") {
    chosen = {OpenTerminalDisplay(&error), DisplayKind::kTerminal};
  } else {
    Complain(Formatted(
        _("unknown BE_DISPLAY \"%s\" (use x11, terminal or none); no display"),
        Printable(name)));
    return None();
  }
  if (chosen.display == nullptr) {
    // TRANSLATORS: the display's name (x11, terminal), and why.
    Complain(Formatted(_("cannot open the %s display: %s"), name, error));
    return None();
  }
  return chosen;
}

const char* Named() {
  const char* named = std::getenv("BE_DISPLAY");
  return named != nullptr && *named != '\0' ? named : nullptr;
}

// Unset BE_DISPLAY: X11 when DISPLAY names a server that answers. A
// display that is not there is passed over in silence; one that is there
// but fails (a server that does not answer, resources used up) is named.
Chosen TryX11() {
  const char* x = std::getenv("DISPLAY");
  if (x == nullptr || *x == '\0') return {nullptr, DisplayKind::kX11};
  std::string error;
  bool fault = false;
  Chosen chosen{OpenX11Display(&error, &fault), DisplayKind::kX11};
  if (chosen.display == nullptr && fault)
    Complain(Formatted(_("cannot open the %s display: %s"), "x11", error));
  return chosen;
}

Chosen Choose() {
  if (const char* named = Named()) return OpenNamed(named);
  if (Chosen x11 = TryX11(); x11.display != nullptr) return x11;
  // The terminal display opens exactly when /dev/tty does.
  std::string error;
  bool fault = false;
  if (auto display = OpenTerminalDisplay(&error, &fault))
    return {std::move(display), DisplayKind::kTerminal};
  if (fault)
    Complain(Formatted(_("cannot open the %s display: %s"), "terminal", error));
  return None();
}

std::atomic<DisplayObserver*> gObserver{nullptr};

// Alerts are few and far between: a lock costs nothing here. Never
// destroyed, so that an alert run by a thread still going at exit finds
// it whole.
struct InstalledFilter {
  std::mutex lock;
  AlertTextFilter filter;
};

InstalledFilter& TheFilter() {
  static InstalledFilter* const installed = new InstalledFilter;
  return *installed;
}

AlertModel Filtered(const AlertModel& alert) {
  AlertTextFilter filter;
  {
    std::lock_guard<std::mutex> hold(TheFilter().lock);
    filter = TheFilter().filter;
  }
  AlertModel filtered = alert;
  if (filter) {
    filtered.title = filter(alert.title);
    filtered.text = filter(alert.text);
  }
  // A program hands its alerts over in English; what has a translation
  // shows in the person's language.
  filtered.title = Translated(filtered.title);
  filtered.text = Translated(filtered.text);
  for (std::string& button : filtered.buttons) button = Translated(button);
  filtered.rightToLeft = RightToLeftLanguage();
  return filtered;
}

struct Holder {
  std::mutex lock;
  std::unique_ptr<Display> owned;
  std::atomic<Display*> current{nullptr};
  std::atomic<DisplayKind> kind{DisplayKind::kNone};  // of `current`

  // Under `lock`.
  void Take(Chosen chosen) {
    owned = std::move(chosen.display);
    kind.store(chosen.kind);
    current.store(owned.get(), std::memory_order_release);
  }

  ~Holder() {
    // Late callers (threads still running at exit) get a display that
    // does nothing; it stays reachable, so it is not a leak.
    static Display* const late = MakeNoneDisplay().release();
    std::lock_guard<std::mutex> hold(lock);
    current.store(late, std::memory_order_release);
    kind.store(DisplayKind::kNone);
    owned.reset();
    NoteLandmark("display closed");
  }
};

Holder& TheHolder() {
  static Holder holder;
  return holder;
}

}  // namespace

std::string ErrorPrefix() {
  return Printable(ProgramName()) + ": ";
}

Display& TheDisplay() {
  Holder& holder = TheHolder();
  if (Display* display = holder.current.load(std::memory_order_acquire))
    return *display;
  std::lock_guard<std::mutex> hold(holder.lock);
  if (holder.owned == nullptr) {
    holder.Take(Choose());
    NoteLandmark("display opened");
  }
  return *holder.owned;
}

std::unique_ptr<Display> SetDisplay(std::unique_ptr<Display> display) {
  Holder& holder = TheHolder();
  std::lock_guard<std::mutex> hold(holder.lock);
  std::unique_ptr<Display> previous = std::move(holder.owned);
  holder.Take({std::move(display), DisplayKind::kOther});
  return previous;
}

int32 RunAlertOnTheDisplay(const AlertModel& alert) {
  const int32 answer = TheDisplay().RunAlert(Filtered(alert));
  if (DisplayObserver* observer = gObserver.load(std::memory_order_acquire)) {
    observer->AlertAnswered({TheHolder().kind.load(),
                             static_cast<int32>(alert.buttons.size()),
                             answer});
  }
  return answer;
}

DisplayObserver* SetDisplayObserver(DisplayObserver* observer) {
  return gObserver.exchange(observer, std::memory_order_acq_rel);
}

AlertTextFilter SetAlertTextFilter(AlertTextFilter filter) {
  std::lock_guard<std::mutex> hold(TheFilter().lock);
  std::swap(TheFilter().filter, filter);
  return filter;
}

// Whether the terminal display would open here: a controlling terminal
// that is a terminal, as the terminal display itself asks. Only looked
// at: the terminal is not taken over.
bool TerminalThere() {
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  if (tty < 0) return false;
  termios modes{};
  const bool there = ::tcgetattr(tty, &modes) == 0;
  ::close(tty);
  return there;
}

DisplayKind ProbeDisplayKind() {
  Holder& holder = TheHolder();
  std::lock_guard<std::mutex> hold(holder.lock);
  if (holder.owned != nullptr) return holder.kind;
  const char* named = Named();
  if (named != nullptr) {
    const std::string name = named;
    if (name == "terminal" && TerminalThere()) return DisplayKind::kTerminal;
    // An X11 display, or one that cannot be opened, is opened now: the
    // latter says why, once, and is the none display.
    if (name != "none") {
      holder.Take(OpenNamed(name));
      return holder.kind;
    }
    return DisplayKind::kNone;
  }
  // The X11 display that would be chosen is opened and kept; the
  // terminal is only looked at, never taken over.
  if (Chosen x11 = TryX11(); x11.display != nullptr) {
    holder.Take(std::move(x11));
    return holder.kind;
  }
  return TerminalThere() ? DisplayKind::kTerminal : DisplayKind::kNone;
}

}  // namespace BPrivate
