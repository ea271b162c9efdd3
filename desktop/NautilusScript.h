// NautilusScript: Nautilus lists the files of its scripts folder as
// actions, runs the chosen one in the selection's folder and passes the
// selected files as arguments. Ours is one small script that hands them
// to quelldrop after "--"; it carries a marker line, and only a file with
// that line is ever replaced or removed, so a user's own script of the
// same name is left alone.
#pragma once

#include "IntegrationStep.h"

#include <string>

extern const char kNautilusScriptName[];

// Adds (or with `remove` takes out) the script in `folder`, running
// `command` (an absolute path).
IntegrationStep IntegrateNautilus(const std::string& folder,
                                  const std::string& command, bool remove);
