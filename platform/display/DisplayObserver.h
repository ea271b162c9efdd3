// The displays' hooks for a host: how each alert was answered, and on
// what kind of display, so that a host can tell a question declined from
// one nobody could answer, and knows where its own words will be seen;
// and a filter over every alert's words, for what only the host knows
// about the text inside them.
#pragma once

#include <SupportDefs.h>

#include <functional>
#include <string>

namespace BPrivate {

enum class DisplayKind { kX11, kTerminal, kNone, kOther };

struct AlertAnswer {
  DisplayKind display;
  int32 buttons;  // how many the alert offered
  int32 answer;   // the chosen button's index, -1 when none was
};

class DisplayObserver {
 public:
  // Called on the thread that ran the alert, once it was answered.
  virtual void AlertAnswered(const AlertAnswer& answer) = 0;

 protected:
  ~DisplayObserver() = default;
};

// Installs `observer` (null: none) for the whole process. It must stay
// alive as long as any alert may be run.
void SetDisplayObserver(DisplayObserver* observer);

// Installs `filter` (empty: none) for the whole process. Every alert's
// title and text, each on its own, pass through it before any display
// sees them, and what it returns is shown in their place; the buttons
// are left alone. Called on the thread that runs the alert; a filter
// installed while an alert runs applies from the next one.
using AlertTextFilter = std::function<std::string(const std::string&)>;
void SetAlertTextFilter(AlertTextFilter filter);

// The kind of the process's display. Only a display that is already open,
// that would be X11, or a named one that cannot be opened (it says why
// once) is opened to tell: asking never takes the terminal over, and
// kNone means nobody could answer an alert.
DisplayKind CurrentDisplayKind();

}  // namespace BPrivate
