// Integration: `quelldrop --integrate [--remove]`. Nautilus and Thunar
// read actions only from each user's own folders, so the package cannot
// install them; this adds them for the current user (a Nautilus script,
// a Thunar custom action), or takes them out. Each step touches its own
// entry only and is idempotent: a second run changes nothing.
#pragma once

#include "IntegrationStep.h"

#include <string>
#include <vector>

// Where the hooks go, from the XDG base-directory variables (or HOME).
struct IntegrationPlaces {
  std::string nautilusScripts;  // $XDG_DATA_HOME/nautilus/scripts
  std::string thunarActions;    // $XDG_CONFIG_HOME/Thunar/uca.xml
  std::vector<std::string> thunarDefaults;  // $XDG_CONFIG_DIRS/Thunar/uca.xml

  // False with `error` when neither an XDG folder nor HOME is absolute.
  static bool ForUser(IntegrationPlaces* places, std::string* error);
};

// The command the hooks run for the tool `name`: the file of that name
// beside the host when there is one (an installation's bin/), else the
// first on PATH; made absolute, since a file manager's PATH may differ
// from this shell's. False with `error` when there is none.
bool FindToolCommand(const std::string& name, std::string* command,
                     std::string* error);

// Runs both steps, Nautilus's then Thunar's; each line names its file
// manager. Taking the hooks out (`remove`) needs no `command`.
std::vector<IntegrationStep> Integrate(const IntegrationPlaces& places,
                                       const std::string& command,
                                       bool remove);
