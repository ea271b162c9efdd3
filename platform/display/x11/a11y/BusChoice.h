// Whether the session has an accessibility bus to register with, decided
// from what is at hand without a D-Bus connection: the environment and
// the X root window's AT_SPI_BUS property (which the bus launcher sets).
// Only a session bus with no address known asks the bus itself, on the
// module's thread, whether org.a11y.Bus is there.
#pragma once

#include <string>

namespace BPrivate {

struct BusFacts {
  std::string noBridge;         // NO_AT_BRIDGE
  std::string busAddress;       // AT_SPI_BUS_ADDRESS
  std::string rootProperty;     // AT_SPI_BUS on the root window
  std::string sessionAddress;   // DBUS_SESSION_BUS_ADDRESS
  std::string runtimeBus;       // $XDG_RUNTIME_DIR/bus when it is a socket
};

struct BusChoice {
  enum Kind {
    kNone,        // no bus: nothing is loaded, started or said
    kKnown,       // `address` is the accessibility bus
    kAskSession,  // ask the session bus at `address` for org.a11y.Bus
  };
  Kind kind = kNone;
  std::string address;
  bool operator==(const BusChoice&) const = default;
};

// NO_AT_BRIDGE=1 turns it off, as for every toolkit; then an address
// named outright, in the environment before the root window; then the
// session bus. A session bus is only ever reached at an address given:
// none is started for the asking.
BusChoice ChooseBus(const BusFacts& facts);

// The facts of this process: its environment and the root window of
// `display` (an Xlib Display*, passed untyped so that this header needs
// no Xlib).
BusFacts GatherBusFacts(void* display);

}  // namespace BPrivate
