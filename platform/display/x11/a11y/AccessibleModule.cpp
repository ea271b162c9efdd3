// The accessibility module's entry: puts the application on the AT-SPI
// bus through ATK and its bridge (atk-bridge), the way toolkits other
// than GTK and Qt do, and keeps it there until the display goes.
//
// Threading: everything here, all of GLib, ATK and the bridge, runs on
// the one thread the X11 display started for the module; that thread
// iterates GLib's default main context, which nothing else in the
// process uses. It is not the display thread, whose poll loop serves
// the X connection and the terminal alike and must never wait on a
// D-Bus peer: the bridge makes blocking calls (to the bus while it
// registers, and while a screen reader's request is answered), and a
// slow or hung screen reader would then stall the alert's keys and
// drawing. The display thread reaches this one only through the host's
// queue and the context's wake-up.
#include "display/x11/a11y/AccessibleNote.h"
#include "display/x11/a11y/AccessibleObjects.h"
#include "display/x11/a11y/AccessibleTree.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <dbus/dbus.h>
#include <glib.h>

#include <map>
#include <mutex>
#include <string>

namespace BPrivate {
namespace {

// Nothing here has a destructor: the display may be closed from the
// process's exit, after the statics of this module (made later than the
// display's) were destroyed, and the bridge then still calls in here.
//
// The application object, the root that the bridge puts on the bus. It
// lives to the end of the process: the bridge keeps it.
AtkObject* gRoot = nullptr;
// The ATK it was built with, as a toolkit's version.
char gToolkitVersion[16];

// The bridge and the libraries under it warn on standard error when a
// bus goes away or refuses them; that is no business of the person who
// asked to remove files, and a run without a working bus is to look the
// same as one without any.
void QuietGLib() {
  g_log_set_writer_func(
      [](GLogLevelFlags, const GLogField*, gsize, gpointer) {
        return G_LOG_WRITER_HANDLED;
      },
      nullptr, nullptr);
  g_log_set_default_handler(
      [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
}

// A private connection to the bus at `address`, registered, or null; the
// bridge makes its own.
DBusConnection* Connect(const std::string& address) {
  if (address.empty()) return nullptr;
  DBusError error;
  dbus_error_init(&error);
  DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
  if (bus != nullptr) {
    dbus_connection_set_exit_on_disconnect(bus, FALSE);
    if (!dbus_bus_register(bus, &error)) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
      bus = nullptr;
    }
  }
  dbus_error_free(&error);
  return bus;
}

void Close(DBusConnection* bus) {
  dbus_connection_close(bus);
  dbus_connection_unref(bus);
}

// Whether the accessibility bus is there: the address named answers, or
// the session bus at `session` has the bus's launcher on it. A stale
// address is found here rather than by the bridge, which would lose some
// memory on the way out.
bool HasAccessibilityBus(const std::string& known, const std::string& session) {
  DBusConnection* bus = Connect(known.empty() ? session : known);
  if (bus == nullptr) return false;
  bool found = true;
  if (known.empty()) {
    DBusError error;
    dbus_error_init(&error);
    found = dbus_bus_name_has_owner(bus, "org.a11y.Bus", &error);
    dbus_error_free(&error);
  }
  Close(bus);
  return found;
}

// ATK leaves events and the root to the toolkit: its global event
// listeners, which the bridge asks for by "Toolkit:Type:signal", are
// emission hooks on that type's signal here.
struct Hook {
  guint signal;
  gulong hook;
};
std::map<guint, Hook>& Hooks() {
  static auto* hooks = new std::map<guint, Hook>;
  return *hooks;
}
// Set when the bridge added listeners since the loop last looked.
bool gNewListeners = false;

guint AddListener(GSignalEmissionHook listener, const gchar* event) {
  gchar** parts = g_strsplit(event, ":", 3);
  guint id = 0;
  if (g_strv_length(parts) == 3) {
    const GType type = g_type_from_name(parts[1]);
    const guint signal = type != 0 ? g_signal_lookup(parts[2], type) : 0;
    if (signal != 0) {
      static guint last = 0;
      id = ++last;
      Hooks()[id] = {signal, g_signal_add_emission_hook(signal, 0, listener,
                                                        nullptr, nullptr)};
      gNewListeners = true;
    }
  }
  g_strfreev(parts);
  return id;
}

void RemoveListener(guint id) {
  auto found = Hooks().find(id);
  if (found == Hooks().end()) return;
  g_signal_remove_emission_hook(found->second.signal, found->second.hook);
  Hooks().erase(found);
}

void InstallToolkit(const std::string& name) {
  gRoot = MakeNode(NodeKind::kPlain, ATK_ROLE_APPLICATION, name);
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = [] { return gRoot; };
  util->get_toolkit_name = []() -> const gchar* { return "libbe"; };
  g_snprintf(gToolkitVersion, sizeof gToolkitVersion, "%d.%d",
             ATK_MAJOR_VERSION, ATK_MINOR_VERSION);
  util->get_toolkit_version = []() -> const gchar* { return gToolkitVersion; };
  util->add_global_event_listener = AddListener;
  util->remove_global_event_listener = RemoveListener;
  RegisterNodeTypes();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void be_run_accessibility(
    AccessibleHost& host) {
  if (!HasAccessibilityBus(host.KnownBusAddress(), host.SessionBusAddress()))
    return;
  // Once per process: GLib's log writer and ATK's toolkit are set once.
  static std::once_flag installed;
  std::call_once(installed, [&host] {
    QuietGLib();
    InstallToolkit(host.ApplicationName());
  });
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) return;
  {
    AccessibleTree tree(gRoot, &host);
    host.SetWaker([] { g_main_context_wakeup(nullptr); });
    while (!host.Stopping()) {
      for (const AccessibleNote& note : host.TakeNotes()) tree.Apply(note);
      // The bridge listens for events only once the registry has told it
      // that some client wants them, a few round trips after it joined
      // the bus: an alert that came up before then is announced again.
      if (gNewListeners) {
        gNewListeners = false;
        tree.Announce();
      }
      g_main_context_iteration(nullptr, TRUE);
    }
  }
  atk_bridge_adaptor_cleanup();
}

}  // namespace BPrivate
