// Launcher: what be_roster's Launch hands its requests to when one is
// installed. Without one the roster starts programs from its own table
// (Roster.cpp); a test installs one that records the requests instead,
// as it installs a display.
//
// Threading: Launch may be called on any thread. SetLauncher swaps the
// process's launcher; its caller makes sure that no Launch is running on
// the old one.
#pragma once

#include <OS.h>

#include <memory>

class BMessage;

namespace BPrivate {

class Launcher {
 public:
  virtual ~Launcher() = default;
  // As BRoster::Launch.
  virtual status_t Launch(const char* signature, const BMessage* message,
                          team_id* team) = 0;
};

// The installed launcher, or null when the roster's own table answers.
Launcher* InstalledLauncher();

// Installs `launcher` (null: the layer's own again); returns the one it
// replaces, null when that was the layer's own.
std::unique_ptr<Launcher> SetLauncher(std::unique_ptr<Launcher> launcher);

}  // namespace BPrivate
