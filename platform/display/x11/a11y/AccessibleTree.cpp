/*
 * Keeps one accessible object per alert or window under the application's root and turns notes
 * into changes on it. The first note for an id builds the whole subtree and joins it to the root;
 * later ones change the activation and focus of an alert, or the texts and bar of a window. The
 * map's pointers are borrowed: once added, a node's reference belongs to its parent. Announce
 * repeats what is active for listeners that came late.
 */
#include "display/x11/a11y/AccessibleTree.h"

#include "display/x11/a11y/AccessibleObjects.h"

namespace BPrivate {

AccessibleTree::AccessibleTree(AtkObject* root, AccessibleHost* host)
    : fRoot(root), fHost(host) {}

// Goes through Remove so that the bridge hears each window leave, which is why the tree must be
// gone before the bridge is cleaned up.
AccessibleTree::~AccessibleTree() {
  while (!fTops.empty()) Remove(fTops.begin()->first);
}

void AccessibleTree::Apply(const AccessibleNote& note) {
  switch (note.kind) {
    case AccessibleNote::kAlert: ApplyAlert(note); break;
    case AccessibleNote::kWindow: ApplyWindow(note); break;
    case AccessibleNote::kGone: Remove(note.id); break;
  }
}

// For an id not yet in the map. The window is not joined to the root here; the caller does that
// once it is filled.
AccessibleTree::Top& AccessibleTree::Add(const AccessibleNote& note,
                                         AtkRole role) {
  Top& top = fTops[note.id];
  top.window = MakeNode(NodeKind::kWindow, role, note.title);
  return top;
}

// Text and buttons are read from the first note alone. Activation goes one way here: a later note
// that is not active leaves the alert active until Remove.
void AccessibleTree::ApplyAlert(const AccessibleNote& note) {
  auto found = fTops.find(note.id);
  if (found == fTops.end()) {
    Top& top = Add(note, ATK_ROLE_ALERT);
    SetState(top.window, ATK_STATE_MODAL, true, false);
    AtkObject* text = MakeNode(NodeKind::kLabel, ATK_ROLE_LABEL, note.text);
    if (note.text.find('\n') != std::string::npos)
      SetState(text, ATK_STATE_MULTI_LINE, true, false);
    top.labels.push_back(text);
    AddChild(top.window, text);
    for (size_t i = 0; i < note.buttons.size(); ++i) {
      AtkObject* button =
          MakeNode(NodeKind::kButton, ATK_ROLE_PUSH_BUTTON, note.buttons[i]);
      SetState(button, ATK_STATE_FOCUSABLE, true, false);
      // The last button is the one Enter chooses.
      if (i + 1 == note.buttons.size())
        SetState(button, ATK_STATE_DEFAULT, true, false);
      SetButtonTarget(button, fHost, note.id, static_cast<int32_t>(i));
      top.buttons.push_back(button);
      AddChild(top.window, button);
    }
    // Joined after its children are in place, so whoever hears of the alert finds it complete.
    AddChild(fRoot, top.window);
    g_signal_emit_by_name(top.window, "create");
    found = fTops.find(note.id);
  }
  Top& top = found->second;
  if (note.active && !top.active) {
    top.active = true;
    TellActive(top);
  }
  // The focus is told only while the alert is up: before that, it has
  // no keyboard to speak of.
  const int32_t focus = top.active ? note.focus : -1;
  // An alert told with focus 1 before it is up counts as -1; when the note with `active` comes,
  // focus becomes 1 and button 1 is told.
  if (focus == top.focus) return;
  auto button = [&top](int32_t index) -> AtkObject* {
    return index >= 0 && static_cast<size_t>(index) < top.buttons.size()
               ? top.buttons[static_cast<size_t>(index)]
               : nullptr;
  };
  // The old button loses the state before the new one gains it, so two are not focused at once.
  if (AtkObject* old = button(top.focus)) SetState(old, ATK_STATE_FOCUSED, false);
  top.focus = focus;
  if (AtkObject* now = button(focus)) {
    SetState(now, ATK_STATE_FOCUSED, true);
    TellFocus(now);
  }
}

void AccessibleTree::TellActive(Top& top) {
  // Set silently and then notified by hand, because SetState stays quiet when the state is already
  // set and Announce needs the event again.
  SetState(top.window, ATK_STATE_ACTIVE, true, false);
  atk_object_notify_state_change(top.window, ATK_STATE_ACTIVE, TRUE);
  g_signal_emit_by_name(top.window, "activate");
}

void AccessibleTree::TellFocus(AtkObject* button) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  // The bridge's focus event comes from the focus tracker alone.
  atk_focus_tracker_notify(button);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

void AccessibleTree::Announce() {
  for (auto& [id, top] : fTops) {
    // An alert not yet up needs no repeat: ApplyAlert tells of it when it becomes active.
    if (!top.active) continue;
    TellActive(top);
    if (top.focus >= 0 && static_cast<size_t>(top.focus) < top.buttons.size()) {
      AtkObject* button = top.buttons[static_cast<size_t>(top.focus)];
      atk_object_notify_state_change(button, ATK_STATE_FOCUSED, TRUE);
      TellFocus(button);
    }
  }
}

void AccessibleTree::ApplyWindow(const AccessibleNote& note) {
  auto found = fTops.find(note.id);
  if (found == fTops.end()) {
    Top& top = Add(note, ATK_ROLE_FRAME);
    for (const std::string& label : note.labels) {
      top.labels.push_back(MakeNode(NodeKind::kLabel, ATK_ROLE_LABEL, label));
      AddChild(top.window, top.labels.back());
    }
    if (note.hasBar) {
      top.bar = MakeNode(NodeKind::kBar, ATK_ROLE_PROGRESS_BAR, note.barText);
      // Set before the bar joins the window, so its first reading is the right one.
      SetBarValue(top.bar, note.barValue, note.barMax);
      AddChild(top.window, top.bar);
    }
    AddChild(fRoot, top.window);
    g_signal_emit_by_name(top.window, "create");
    return;
  }
  Top& top = found->second;
  // A window's views are fixed once shown; only what they say changes.
  for (size_t i = 0; i < top.labels.size() && i < note.labels.size(); ++i)
    SetLabelText(top.labels[i], note.labels[i]);
  // A bar exists if the first note had one; `hasBar` is not looked at again.
  if (top.bar != nullptr) {
    if (note.barText != atk_object_get_name(top.bar))
      atk_object_set_name(top.bar, note.barText.c_str());
    SetBarValue(top.bar, note.barValue, note.barMax);
  }
}

// An unknown id is ignored, so a second kGone does no harm. The pointer is copied out before the
// erase destroys its entry, and the root's reference keeps the window alive through the signals
// until RemoveChild drops it.
void AccessibleTree::Remove(uint64_t id) {
  auto found = fTops.find(id);
  if (found == fTops.end()) return;
  AtkObject* window = found->second.window;
  fTops.erase(found);
  if (HasState(window, ATK_STATE_ACTIVE)) {
    SetState(window, ATK_STATE_ACTIVE, false);
    g_signal_emit_by_name(window, "deactivate");
  }
  g_signal_emit_by_name(window, "destroy");
  RemoveChild(fRoot, window);
}

}  // namespace BPrivate
