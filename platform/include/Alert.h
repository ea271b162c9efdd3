// BAlert: a modal question with one to three buttons; the last is the
// default.
//
// Made with new and handed to Go(), which owns it from then on: Go()
// waits on the calling thread for the answer, deletes the alert and
// returns the button's position from 0, or -1 when nobody chose one
// (dismissed, or a display with no one to ask).
#pragma once

#include <SupportDefs.h>

#include <string>
#include <vector>

enum alert_type {
  B_EMPTY_ALERT = 0,
  B_INFO_ALERT = 1,
  B_IDEA_ALERT = 2,
  B_WARNING_ALERT = 3,
  B_STOP_ALERT = 4,
};

enum button_width {
  B_WIDTH_AS_USUAL = 0,
  B_WIDTH_FROM_WIDEST = 1,
  B_WIDTH_FROM_LABEL = 2,
};

class BAlert {
 public:
  BAlert(const char* title, const char* text, const char* button0,
         const char* button1 = nullptr, const char* button2 = nullptr,
         button_width width = B_WIDTH_AS_USUAL,
         alert_type type = B_INFO_ALERT);
  BAlert(const BAlert&) = delete;
  BAlert& operator=(const BAlert&) = delete;

  int32 Go();

  const char* Title() const { return fTitle.c_str(); }
  const char* Text() const { return fText.c_str(); }
  int32 CountButtons() const { return static_cast<int32>(fButtons.size()); }
  alert_type Type() const { return fType; }

 private:
  ~BAlert() = default;  // Go disposes of the alert

  std::string fTitle;
  std::string fText;
  std::vector<std::string> fButtons;
  button_width fWidth;
  alert_type fType;
};
