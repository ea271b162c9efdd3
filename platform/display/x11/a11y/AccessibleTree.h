// AccessibleTree: the application's objects on the bus, kept in line with
// the display's notes. Under the application: one object per alert
// (role alert: its text as a label, its buttons as push buttons) and per
// window (role frame: its text views as labels, its status bar as a
// progress bar).
//
// Events, as a screen reader expects them of a dialog: an alert that
// comes up is activated (window:activate) and its focused button gets
// focused and the focus event; each move of the focus clears the old
// button's focused state and sets the new one's. A bar's value change
// is told once per note, and notes come at most once a frame.
//
// Threading: the module's thread only.
#pragma once

#include "display/x11/a11y/AccessibleNote.h"

#include <atk/atk.h>

#include <map>
#include <vector>

namespace BPrivate {

class AccessibleTree {
 public:
  // `root` is the application object; the tree adds to its children.
  AccessibleTree(AtkObject* root, AccessibleHost* host);
  ~AccessibleTree();  // takes every window off
  AccessibleTree(const AccessibleTree&) = delete;
  AccessibleTree& operator=(const AccessibleTree&) = delete;

  void Apply(const AccessibleNote& note);
  // Tells again, for every alert that is up, that it came up and where
  // its focus is: for listeners that came since.
  void Announce();

 private:
  struct Top {
    AtkObject* window = nullptr;
    std::vector<AtkObject*> labels;
    std::vector<AtkObject*> buttons;
    AtkObject* bar = nullptr;
    int32_t focus = -1;
    bool active = false;
  };

  void ApplyAlert(const AccessibleNote& note);
  void ApplyWindow(const AccessibleNote& note);
  void Remove(uint64_t id);
  // The activation and the focus of an alert that is up.
  void TellActive(Top& top);
  void TellFocus(AtkObject* button);
  Top& Add(const AccessibleNote& note, AtkRole role);

  AtkObject* fRoot;
  AccessibleHost* fHost;
  std::map<uint64_t, Top> fTops;
};

}  // namespace BPrivate
