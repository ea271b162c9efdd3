// What the X11 display tells the accessibility module about its windows,
// and what a screen reader asks back. The display thread and the module's
// thread share only these plain copies, through AccessibleHost: no X
// handle, model or lock crosses over.
//
// The module (libbe-x11-a11y.so) is loaded by the X11 display only when
// the session has an accessibility bus; it sees this header and nothing
// else of the layer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace BPrivate {

// One top-level window's state as a screen reader reads it. A note
// replaces the whole of what was told before for `id`.
struct AccessibleNote {
  enum Kind {
    kAlert,   // an alert shown, or its focus or activation changed
    kWindow,  // a window shown or changed
    kGone,    // the alert was answered or the window closed or hidden
  };
  Kind kind = kAlert;
  uint64_t id = 0;  // the X window: alerts and windows never share one
  std::string title;

  // kAlert: its whole text as shown (lines joined with newlines), its
  // buttons' labels in order, the one holding the keyboard focus, and
  // whether the window is up (mapped, so it has the focus).
  std::string text;
  std::vector<std::string> buttons;
  int32_t focus = -1;
  bool active = false;

  // kWindow: its text views' texts, in tree order, and its status bar
  // (if any) with what it says beside the bar.
  std::vector<std::string> labels;
  bool hasBar = false;
  std::string barText;
  double barValue = 0;
  double barMax = 100;
};

// A screen reader's request on an alert's button.
struct AccessibleRequest {
  enum Kind { kPress, kFocus };
  Kind kind = kPress;
  uint64_t id = 0;
  int32_t button = -1;
};

// The display side as the module's thread sees it. Every call is safe
// from the module's thread while the display runs.
class AccessibleHost {
 public:
  virtual ~AccessibleHost() = default;

  // The application's name as the desktop shows it.
  virtual std::string ApplicationName() const = 0;
  // The bus address when the session names one outright, or empty when
  // the module is to ask the session bus whether one is there.
  virtual std::string KnownBusAddress() const = 0;
  // The session bus to ask, when no address is known.
  virtual std::string SessionBusAddress() const = 0;

  // `wake` is called, from any thread, whenever a note or the stop comes;
  // it must not block. Set once, before the first TakeNotes.
  virtual void SetWaker(std::function<void()> wake) = 0;
  // The notes told since the last call, oldest first.
  virtual std::vector<AccessibleNote> TakeNotes() = 0;
  // True once the display is going: the module leaves the bus and
  // returns.
  virtual bool Stopping() const = 0;
  // Hands a request to the display thread, which acts on it at its next
  // wake-up.
  virtual void Ask(const AccessibleRequest& request) = 0;
};

// The module's entry: runs on the thread the display started for it,
// until host.Stopping(). Returns at once, having touched nothing, when
// the session has no accessibility bus after all.
using AccessibleModuleEntry = void (*)(AccessibleHost& host);
inline constexpr const char* kAccessibleModuleEntry = "be_run_accessibility";
inline constexpr const char* kAccessibleModuleFile = "libbe-x11-a11y.so";

}  // namespace BPrivate
