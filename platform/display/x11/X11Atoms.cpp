/*
 * Resolves a fixed table of atom names in a single request to the X server, then stores each
 * result through the pointer held beside its name.
 */
#include "display/x11/X11Atoms.h"

#include <iterator>

namespace BPrivate {

X11Atoms X11Atoms::Intern(::Display* display) {
  X11Atoms a;
  struct Entry {
    const char* name;
    Atom* atom;
  } entries[] = {
      {"WM_PROTOCOLS", &a.wmProtocols},
      {"WM_DELETE_WINDOW", &a.wmDeleteWindow},
      {"_NET_WM_NAME", &a.netWmName},
      {"_NET_WM_PID", &a.netWmPid},
      {"_NET_WM_ICON", &a.netWmIcon},
      {"UTF8_STRING", &a.utf8String},
      {"_MOTIF_WM_HINTS", &a.motifWmHints},
      {"_NET_WM_ALLOWED_ACTIONS", &a.netWmAllowedActions},
      {"_NET_WM_WINDOW_TYPE", &a.netWmWindowType},
      {"_NET_WM_WINDOW_TYPE_NORMAL", &a.netWmWindowTypeNormal},
      {"_NET_WM_WINDOW_TYPE_DIALOG", &a.netWmWindowTypeDialog},
      {"_NET_WM_ACTION_MOVE", &a.netWmActionMove},
      {"_NET_WM_ACTION_RESIZE", &a.netWmActionResize},
      {"_NET_WM_ACTION_MINIMIZE", &a.netWmActionMinimize},
      {"_NET_WM_ACTION_MAXIMIZE_HORZ", &a.netWmActionMaximizeHorz},
      {"_NET_WM_ACTION_MAXIMIZE_VERT", &a.netWmActionMaximizeVert},
      {"_NET_WM_ACTION_CLOSE", &a.netWmActionClose},
      {kAlertButtonsProperty, &a.alertButtons},
      {kAlertTextProperty, &a.alertText},
  };
  // Xlib's parameter is a plain char**, though it only reads the names; hence the const_cast
  // below.
  char* names[std::size(entries)];
  Atom atoms[std::size(entries)];
  for (size_t i = 0; i < std::size(entries); ++i)
    names[i] = const_cast<char*>(entries[i].name);
  // One round trip serves the whole table. False makes the server create names it does not know
  // yet, instead of giving None for them.
  XInternAtoms(display, names, static_cast<int>(std::size(entries)), False,
               atoms);
  // Results come back in the order of the names, so index i ties both arrays to the table.
  for (size_t i = 0; i < std::size(entries); ++i) *entries[i].atom = atoms[i];
  return a;
}

}  // namespace BPrivate
