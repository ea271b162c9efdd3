/*
 * Splits the decision in two: GatherBusFacts reads the environment, the X root window and the file
 * system, and ChooseBus turns the strings it found into a choice without touching anything else.
 * An empty string stands for a fact that is absent. The order of the tests in ChooseBus is the
 * order of precedence, and GatherBusFacts relies on it to stop early.
 */
#include "display/x11/a11y/BusChoice.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/stat.h>

#include <cstdlib>

namespace BPrivate {

BusChoice ChooseBus(const BusFacts& facts) {
  if (facts.noBridge == "1") return {};
  if (!facts.busAddress.empty())
    return {BusChoice::kKnown, facts.busAddress};
  if (!facts.rootProperty.empty())
    return {BusChoice::kKnown, facts.rootProperty};
  if (!facts.sessionAddress.empty())
    return {BusChoice::kAskSession, facts.sessionAddress};
  // The socket's path becomes a D-Bus address here: /run/u/bus gives unix:path=/run/u/bus.
  if (!facts.runtimeBus.empty())
    return {BusChoice::kAskSession, "unix:path=" + facts.runtimeBus};
  return {};
}

namespace {

std::string Env(const char* name) {
  // getenv gives null for an unset name, and a std::string must not be built from null.
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The property as the launcher writes it: a string on the root window.
// An atom nobody interned was never set, which spares the second round
// trip on a session without the launcher.
std::string RootProperty(::Display* display) {
  Atom name = XInternAtom(display, "AT_SPI_BUS", True);
  if (name == None) return "";
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  // The length 1024 counts 32-bit units, so up to 4096 bytes are read. With format 8 `count` is in
  // bytes and serves as the string's length.
  if (XGetWindowProperty(display, DefaultRootWindow(display), name, 0, 1024,
                         False, XA_STRING, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 8)
    value.assign(reinterpret_cast<const char*>(data), count);
  if (data != nullptr) XFree(data);
  return value;
}

}  // namespace

BusFacts GatherBusFacts(void* display) {
  BusFacts facts;
  facts.noBridge = Env("NO_AT_BRIDGE");
  facts.busAddress = Env("AT_SPI_BUS_ADDRESS");
  facts.sessionAddress = Env("DBUS_SESSION_BUS_ADDRESS");
  // Either of these settles ChooseBus before it looks at the later facts, so the X round trips and
  // the stat are spared.
  if (facts.noBridge == "1" || !facts.busAddress.empty()) return facts;
  facts.rootProperty = RootProperty(static_cast<::Display*>(display));
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  struct stat info {};
  if (!runtime.empty() && stat((runtime + "/bus").c_str(), &info) == 0 &&
      S_ISSOCK(info.st_mode))
    facts.runtimeBus = runtime + "/bus";
  return facts;
}

}  // namespace BPrivate
