// The ATK objects a screen reader reads: one GObject type per kind of
// thing shown, each with only the interfaces that kind has (a label has
// text, a button an action, a bar a value), since the bridge offers a
// screen reader every interface an object's type implements.
//
// Threading: the module's thread only, as all of ATK and GLib here.
#pragma once

#include "display/x11/a11y/AccessibleNote.h"

#include <atk/atk.h>

#include <string>

namespace BPrivate {

enum class NodeKind {
  kPlain,   // the application
  kWindow,  // an alert or a window: AtkWindow, for activate and the like
  kLabel,   // text: AtkText
  kButton,  // a push button: AtkAction, AtkComponent (grab_focus)
  kBar,     // a progress bar: AtkValue
};

// A new object with one reference, the caller's.
AtkObject* MakeNode(NodeKind kind, AtkRole role, const std::string& name);

// Adds `child` at the end of `parent`'s children, taking the caller's
// reference, and tells the bridge.
void AddChild(AtkObject* parent, AtkObject* child);
// Takes `child` out of `parent`'s children, tells the bridge, marks it
// defunct and drops the parent's reference.
void RemoveChild(AtkObject* parent, AtkObject* child);

// Sets or clears one state; with `tell`, the bridge hears of a change.
void SetState(AtkObject* node, AtkStateType state, bool on, bool tell = true);
bool HasState(AtkObject* node, AtkStateType state);

// A label's text (also its name), told as a name change when it differs.
void SetLabelText(AtkObject* label, const std::string& text);
// A bar's value and maximum, told as a value change when they differ.
void SetBarValue(AtkObject* bar, double value, double maximum);
// Where a button's action and focus requests go.
void SetButtonTarget(AtkObject* button, AccessibleHost* host, uint64_t id,
                     int32_t index);

// Registers the types, so that the bridge finds AtkWindow and the other
// interfaces by name before any object of them exists.
void RegisterNodeTypes();

}  // namespace BPrivate
