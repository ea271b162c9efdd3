/*
 * Answers ATK's questions about an alert, a window or the application from one NodeData record per
 * object. A base type handles children, states and the place in the parent, and the types derived
 * from it add the text, action, focus or value calls that read the same record. The functions at
 * the end are the way in for the tree: they build nodes, write the record and emit the ATK signals
 * that report a change. Requests run the other way, from a button's action or focus call through
 * its record to the host. The types must be registered before the bridge starts to look for them
 * by name.
 */
#include "display/x11/a11y/AccessibleObjects.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace BPrivate {
namespace {

// SetState shifts a 64-bit one by the state's number, and a shift of 64 or more would be
// undefined.
static_assert(ATK_STATE_LAST_DEFINED <= 64, "states fit in one word");

// What a node holds beyond AtkObject's own name, role and parent. GLib
// makes instances without running C++ constructors, so this lives
// behind a pointer made in init and deleted in finalize.
struct NodeData {
  // Bit n stands for the AtkStateType whose number is n.
  uint64_t states = 0;
  std::vector<AtkObject*> children;  // one reference each
  // Filled for labels; other kinds go by their ATK name alone.
  std::string text;
  double value = 0;
  double maximum = 100;
  // For buttons: where Ask sends requests, not owned, null until SetButtonTarget.
  AccessibleHost* host = nullptr;
  uint64_t id = 0;
  // The button's place in its alert's list, counted from 0.
  int32_t index = -1;
};

}  // namespace
}  // namespace BPrivate

// The GObject types, in GLib's naming as its macros want it.
extern "C" {

// The parent instance has to come first, because GObject casts one pointer between AtkObject and
// this type. The derived types are aliases of this struct, so Data works on them too.
struct QdNode {
  AtkObject parent_instance;
  BPrivate::NodeData* data;
};
struct QdNodeClass {
  AtkObjectClass parent_class;
};
using QdWindow = QdNode;
using QdWindowClass = QdNodeClass;
using QdLabel = QdNode;
using QdLabelClass = QdNodeClass;
using QdButton = QdNode;
using QdButtonClass = QdNodeClass;
using QdBar = QdNode;
using QdBarClass = QdNodeClass;

}  // extern "C"

namespace BPrivate {
namespace {

// The cast is unchecked: `object` must be a QdNode or a type derived from it.
NodeData* Data(AtkObject* object) {
  return reinterpret_cast<QdNode*>(object)->data;
}
// For the interface calls, whose AtkText, AtkAction or AtkValue pointer is the object's own
// address under another type.
NodeData* Data(gpointer object) {
  return Data(static_cast<AtkObject*>(object));
}

}  // namespace
}  // namespace BPrivate

using BPrivate::Data;
using BPrivate::NodeData;

// GLib runs qd_node_init for the derived types as well, before their own empty init, so an
// instance of any of them gets its one NodeData there.
G_DEFINE_TYPE(QdNode, qd_node, ATK_TYPE_OBJECT)

static void qd_node_init(QdNode* node) { node->data = new NodeData; }

// Gives back the references AddChild took, then chains up last, since the parent class's finalize
// ends the object.
static void NodeFinalize(GObject* object) {
  NodeData* data = Data(static_cast<gpointer>(object));
  for (AtkObject* child : data->children) g_object_unref(child);
  delete data;
  G_OBJECT_CLASS(qd_node_parent_class)->finalize(object);
}

static gint NodeChildCount(AtkObject* object) {
  return static_cast<gint>(Data(object)->children.size());
}

// The caller owns the reference returned. An index out of range gives null.
static AtkObject* NodeRefChild(AtkObject* object, gint index) {
  const std::vector<AtkObject*>& children = Data(object)->children;
  if (index < 0 || static_cast<size_t>(index) >= children.size())
    return nullptr;
  return ATK_OBJECT(g_object_ref(children[static_cast<size_t>(index)]));
}

// The type check comes before Data, which would misread a parent of a foreign type. A removed
// child still points at its parent but is no longer among the siblings, so it gets -1.
static gint NodeIndexInParent(AtkObject* object) {
  AtkObject* parent = object->accessible_parent;
  if (parent == nullptr ||
      !G_TYPE_CHECK_INSTANCE_TYPE(parent, qd_node_get_type()))
    return -1;
  const std::vector<AtkObject*>& siblings = Data(parent)->children;
  auto found = std::find(siblings.begin(), siblings.end(), object);
  return found == siblings.end() ? -1
                                 : static_cast<gint>(found - siblings.begin());
}

// The parent class supplies the set, owned by the caller, and the bits of the record are added to
// it.
static AtkStateSet* NodeRefStateSet(AtkObject* object) {
  AtkStateSet* set =
      ATK_OBJECT_CLASS(qd_node_parent_class)->ref_state_set(object);
  const uint64_t states = Data(object)->states;
  for (int state = 0; state < ATK_STATE_LAST_DEFINED; ++state)
    if ((states >> state) & 1)
      atk_state_set_add_state(set, static_cast<AtkStateType>(state));
  return set;
}

// GLib copies a parent's class struct into a derived one, so the derived types inherit these four
// answers and their class_init can stay empty.
static void qd_node_class_init(QdNodeClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = NodeFinalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_n_children = NodeChildCount;
  atk->ref_child = NodeRefChild;
  atk->get_index_in_parent = NodeIndexInParent;
  atk->ref_state_set = NodeRefStateSet;
}

// A window: AtkWindow has only signals (create, activate, destroy...).
static void WindowInterface(AtkWindowIface*) {}
// Implementing AtkWindow is what gives the type the "create", "activate", "deactivate" and
// "destroy" signals that the tree emits by name.
G_DEFINE_TYPE_WITH_CODE(QdWindow, qd_window, qd_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_WINDOW,
                                              WindowInterface))
static void qd_window_init(QdWindow*) {}
static void qd_window_class_init(QdWindowClass*) {}

// A label: its text, in characters as AT-SPI counts them.
static gchar* LabelText(AtkText* text, gint start, gint end) {
  // Offsets count characters, not bytes. A negative or too large end means the end of the text,
  // and start is then held within 0 to end: for "Héllo", 1 and -1 give "éllo", while 3 and 2 give
  // an empty string. The caller frees the result.
  const std::string& all = Data(static_cast<gpointer>(text))->text;
  const glong count = g_utf8_strlen(all.c_str(), -1);
  if (end < 0 || end > count) end = static_cast<gint>(count);
  start = std::clamp<gint>(start, 0, end);
  return g_utf8_substring(all.c_str(), start, end);
}
static gint LabelLength(AtkText* text) {
  return static_cast<gint>(
      g_utf8_strlen(Data(static_cast<gpointer>(text))->text.c_str(), -1));
}
static gunichar LabelCharacter(AtkText* text, gint offset) {
  const std::string& all = Data(static_cast<gpointer>(text))->text;
  // Checked first, because g_utf8_offset_to_pointer does not stop at the end of the string.
  if (offset < 0 || offset >= LabelLength(text)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(all.c_str(), offset));
}
static gint LabelCaret(AtkText*) { return 0; }
static void LabelInterface(AtkTextIface* iface) {
  iface->get_text = LabelText;
  iface->get_character_count = LabelLength;
  iface->get_character_at_offset = LabelCharacter;
  iface->get_caret_offset = LabelCaret;
}
G_DEFINE_TYPE_WITH_CODE(QdLabel, qd_label, qd_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, LabelInterface))
static void qd_label_init(QdLabel*) {}
static void qd_label_class_init(QdLabelClass*) {}

// A push button: one action, "click", and a focus that can be asked for.
static void Ask(gpointer button, BPrivate::AccessibleRequest::Kind kind) {
  // Runs on the module's thread and only hands the request over; without a host it is dropped.
  NodeData* data = Data(button);
  if (data->host != nullptr)
    data->host->Ask({kind, data->id, data->index});
}
static gboolean ButtonDo(AtkAction* action, gint index) {
  if (index != 0) return FALSE;
  // TRUE tells that the request was passed on, not that the press has happened: the display thread
  // acts on it later.
  Ask(action, BPrivate::AccessibleRequest::kPress);
  return TRUE;
}
static gint ButtonActions(AtkAction*) { return 1; }
static const gchar* ButtonActionName(AtkAction*, gint index) {
  return index == 0 ? "click" : nullptr;
}
static void ButtonActionInterface(AtkActionIface* iface) {
  iface->do_action = ButtonDo;
  iface->get_n_actions = ButtonActions;
  iface->get_name = ButtonActionName;
}
static gboolean ButtonGrabFocus(AtkComponent* component) {
  // The FOCUSED state is left as it is here; the tree sets it once a note names this button as the
  // focus.
  Ask(component, BPrivate::AccessibleRequest::kFocus);
  return TRUE;
}
static void ButtonComponentInterface(AtkComponentIface* iface) {
  iface->grab_focus = ButtonGrabFocus;
}
G_DEFINE_TYPE_WITH_CODE(
    QdButton, qd_button, qd_node_get_type(),
    G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ButtonActionInterface)
        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, ButtonComponentInterface))
static void qd_button_init(QdButton*) {}
static void qd_button_class_init(QdButtonClass*) {}

// A progress bar: a value from 0 to its maximum. Both the calls of ATK
// before 2.12 and the later ones are answered: the bridge picks either.
static void SetDouble(GValue* value, double number) {
  // g_value_init wants a zeroed value, so one that holds another type is unset first, and one that
  // already holds a double is reused.
  if (G_VALUE_TYPE(value) != G_TYPE_DOUBLE) {
    if (G_IS_VALUE(value)) g_value_unset(value);
    g_value_init(value, G_TYPE_DOUBLE);
  }
  g_value_set_double(value, number);
}
static void BarCurrent(AtkValue* bar, GValue* value) {
  SetDouble(value, Data(static_cast<gpointer>(bar))->value);
}
static void BarMaximum(AtkValue* bar, GValue* value) {
  SetDouble(value, Data(static_cast<gpointer>(bar))->maximum);
}
static void BarMinimum(AtkValue*, GValue* value) { SetDouble(value, 0); }
static void BarValueAndText(AtkValue* bar, gdouble* value, gchar** text) {
  if (value != nullptr) *value = Data(static_cast<gpointer>(bar))->value;
  // Null says that the value has no text of its own.
  if (text != nullptr) *text = nullptr;
}
static AtkRange* BarRange(AtkValue* bar) {
  // A new range, which the caller frees.
  return atk_range_new(0, Data(static_cast<gpointer>(bar))->maximum, nullptr);
}
static void BarInterface(AtkValueIface* iface) {
  iface->get_current_value = BarCurrent;
  iface->get_maximum_value = BarMaximum;
  iface->get_minimum_value = BarMinimum;
  iface->get_value_and_text = BarValueAndText;
  iface->get_range = BarRange;
}
G_DEFINE_TYPE_WITH_CODE(QdBar, qd_bar, qd_node_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, BarInterface))
static void qd_bar_init(QdBar*) {}
static void qd_bar_class_init(QdBarClass*) {}

namespace BPrivate {

// A GType exists from the first call of its get_type function. Until then g_type_from_name finds
// nothing, and AddListener would return 0 without adding a hook.
void RegisterNodeTypes() {
  g_type_ensure(qd_window_get_type());
  g_type_ensure(qd_label_get_type());
  g_type_ensure(qd_button_get_type());
  g_type_ensure(qd_bar_get_type());
}

AtkObject* MakeNode(NodeKind kind, AtkRole role, const std::string& name) {
  GType type = qd_node_get_type();
  switch (kind) {
    case NodeKind::kPlain: break;
    case NodeKind::kWindow: type = qd_window_get_type(); break;
    case NodeKind::kLabel: type = qd_label_get_type(); break;
    case NodeKind::kButton: type = qd_button_get_type(); break;
    case NodeKind::kBar: type = qd_bar_get_type(); break;
  }
  AtkObject* node = ATK_OBJECT(g_object_new(type, nullptr));
  atk_object_set_role(node, role);
  atk_object_set_name(node, name.c_str());
  // The text interface reads the record, while ATK keeps the name, so a label needs both.
  if (kind == NodeKind::kLabel) Data(node)->text = name;
  // Set silently, as nobody has been told of the node yet.
  for (AtkStateType state :
       {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE,
        ATK_STATE_SHOWING})
    SetState(node, state, true, false);
  return node;
}

// The child is in the list and knows its parent before the signal goes out, so a listener that
// asks back gets matching answers. The third child is announced with index 2.
void AddChild(AtkObject* parent, AtkObject* child) {
  std::vector<AtkObject*>& children = Data(parent)->children;
  children.push_back(child);
  atk_object_set_parent(child, parent);
  g_signal_emit_by_name(parent, "children-changed::add",
                        static_cast<guint>(children.size() - 1), child);
}

// The index is taken before the erase, and the reference is dropped last, since the signal and the
// state change still need the child alive. A child that is not found keeps its reference.
void RemoveChild(AtkObject* parent, AtkObject* child) {
  std::vector<AtkObject*>& children = Data(parent)->children;
  auto found = std::find(children.begin(), children.end(), child);
  if (found == children.end()) return;
  const auto index = static_cast<guint>(found - children.begin());
  children.erase(found);
  g_signal_emit_by_name(parent, "children-changed::remove", index, child);
  SetState(child, ATK_STATE_DEFUNCT, true);
  g_object_unref(child);
}

bool HasState(AtkObject* node, AtkStateType state) {
  return ((Data(node)->states >> state) & 1) != 0;
}

// Setting a state to what it already is does nothing, even with `tell`; to repeat an event, notify
// directly as the tree does.
void SetState(AtkObject* node, AtkStateType state, bool on, bool tell) {
  if (HasState(node, state) == on) return;
  const uint64_t bit = uint64_t{1} << state;
  Data(node)->states = on ? Data(node)->states | bit : Data(node)->states & ~bit;
  if (tell) atk_object_notify_state_change(node, state, on);
}

void SetLabelText(AtkObject* label, const std::string& text) {
  if (Data(label)->text == text) return;
  // Stored before the name changes, so a listener woken by the name reads the new text.
  Data(label)->text = text;
  atk_object_set_name(label, text.c_str());
}

void SetBarValue(AtkObject* bar, double value, double maximum) {
  NodeData* data = Data(bar);
  // Going from 40 of 100 to 40 of 80 is a change too, so both numbers are compared.
  if (data->value == value && data->maximum == maximum) return;
  data->value = value;
  data->maximum = maximum;
  g_object_notify(G_OBJECT(bar), "accessible-value");
}

// The host is kept as a bare pointer and has to outlive the button's requests.
void SetButtonTarget(AtkObject* button, AccessibleHost* host, uint64_t id,
                     int32_t index) {
  NodeData* data = Data(button);
  data->host = host;
  data->id = id;
  data->index = index;
}

}  // namespace BPrivate
