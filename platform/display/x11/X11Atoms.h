// The X atoms the display uses, interned once per connection.
#pragma once

#include <X11/Xlib.h>

namespace BPrivate {

struct X11Atoms {
  Atom wmProtocols = None;
  Atom wmDeleteWindow = None;
  Atom netWmName = None;
  Atom netWmPid = None;
  Atom netWmIcon = None;
  Atom utf8String = None;
  Atom motifWmHints = None;
  Atom netWmAllowedActions = None;
  Atom netWmWindowType = None;
  Atom netWmWindowTypeNormal = None;
  Atom netWmWindowTypeDialog = None;
  Atom netWmActionMove = None;
  Atom netWmActionResize = None;
  Atom netWmActionMinimize = None;
  Atom netWmActionMaximizeHorz = None;
  Atom netWmActionMaximizeVert = None;
  Atom netWmActionClose = None;
  // Published on alert windows: x, y, width, height of each button, so
  // that tools and tests can find them.
  Atom alertButtons = None;
  // And its text, line by line as shown before it is wrapped (UTF-8).
  Atom alertText = None;

  static X11Atoms Intern(::Display* display);
};

// The name of the alert buttons' property.
constexpr const char* kAlertButtonsProperty = "_BE_ALERT_BUTTONS";
constexpr const char* kAlertTextProperty = "_BE_ALERT_TEXT";

}  // namespace BPrivate
