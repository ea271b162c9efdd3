// A private D-Bus session with the accessibility bus on it, for one test
// process: dbus-daemon for the session, and at-spi2-core's bus launcher,
// which starts the accessibility bus (the registry comes when first
// asked for). While it runs, DBUS_SESSION_BUS_ADDRESS names the session
// for the process and its children, XDG_RUNTIME_DIR is a scratch folder
// and AT_SPI_BUS_ADDRESS is unset, so the launcher's org.a11y.Bus is
// what programs find, as on a desktop. Start it after the X server: the
// launcher also publishes the address on the root window of DISPLAY.
//
// Stopped by the destructor, which waits for each helper within the
// tests' bound. Test thread only.
#pragma once

#include "TempTree.h"

#include <sys/types.h>

#include <memory>
#include <string>

namespace qdtest {

class AccessibilityBus {
 public:
  // Null with the reason when a helper is missing or does not start.
  static std::unique_ptr<AccessibilityBus> Start(std::string* error);
  ~AccessibilityBus();

  const std::string& SessionAddress() const { return fAddress; }

 private:
  AccessibilityBus() = default;

  TempTree fScratch;
  pid_t fSession = -1;
  pid_t fLauncher = -1;
  std::string fAddress;
};

// Whether `name` has an owner on the session bus of the environment.
bool SessionNameHasOwner(const std::string& name);

}  // namespace qdtest
