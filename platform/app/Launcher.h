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

// How a person is told that no web browser could be started for
// `address`, and how to open it: the roster calls it whenever a browser
// launch fails, since a caller may well pass the result over. The display
// kit installs one that shows an alert (the app kit cannot reach one);
// null: none, the failure is only returned. Any thread.
using BrowserFailureNote = void (*)(const char* address);
void SetBrowserFailureNote(BrowserFailureNote note);

}  // namespace BPrivate
