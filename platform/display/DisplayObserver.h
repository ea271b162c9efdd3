// The displays' hook for a host: how each alert was answered, and on
// what kind of display, so that a host can tell a question declined from
// one nobody could answer. (AlertTextFilter.h lets it change the words
// alerts show; DisplayProbe.h tells where its own words will be seen.)
#pragma once

#include <SupportDefs.h>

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

// Installs `observer` (null: none) for the whole process and returns the
// one it replaces, as every hook of the layer does. It must stay alive as
// long as any alert may be run.
DisplayObserver* SetDisplayObserver(DisplayObserver* observer);

}  // namespace BPrivate
