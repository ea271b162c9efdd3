// BAlert: the alert's model; Go runs it on the display and disposes of it.
#include <Alert.h>

#include "interface/Display.h"
#include "kernel/FatalSignals.h"

BAlert::BAlert(const char* title, const char* text, const char* button0,
               const char* button1, const char* button2, button_width width,
               alert_type type)
    : fTitle(title != nullptr ? title : ""),
      fText(text != nullptr ? text : ""),
      fWidth(width),
      fType(type) {
  // Buttons are taken up to the first missing one.
  for (const char* label : {button0, button1, button2}) {
    if (label == nullptr) break;
    fButtons.emplace_back(label);
  }
}

int32 BAlert::Go() {
  int32 chosen = -1;
  if (!fButtons.empty()) {
    BPrivate::AlertModel model;
    model.title = fTitle;
    model.text = fText;
    model.buttons = fButtons;
    model.width = fWidth;
    model.type = fType;
    // Nothing is under way while the question waits: a signal that
    // would stop the work ends the process instead.
    BPrivate::FatalSignals::EndingAtOnce asking;
    chosen = BPrivate::RunAlertOnTheDisplay(model);
    if (chosen < -1 || chosen >= CountButtons()) chosen = -1;
  }
  delete this;
  return chosen;
}
