// ThunarActions: Thunar keeps its custom actions in one XML file of the
// user's, uca.xml, an <actions> element holding one <action> each. Ours is
// the action whose <unique-id> is quelldrop's; the file is edited as XML
// but only the bytes of that one element change, so the user's other
// actions, comments and layout stay exactly as they were. A file that is
// not well-formed XML, or not an <actions> list, is never rewritten.
//
// With no uca.xml of the user's yet, Thunar shows the system's default
// actions (the first uca.xml of XDG_CONFIG_DIRS); the new file starts
// from that one's bytes, its document type declaration and all, so
// adding ours does not make the defaults disappear. A default that
// cannot be read makes no new file.
#pragma once

#include "IntegrationStep.h"

#include <string>
#include <vector>

extern const char kThunarUniqueId[];

// The document `current` with our action added (or with `remove` taken
// out) running `command`; false with `error` when `current` cannot be
// read as an action list. `*changed` says whether anything differs.
bool EditThunarActions(const std::string& current, const std::string& command,
                       bool remove, std::string* edited, bool* changed,
                       std::string* error);

IntegrationStep IntegrateThunar(const std::string& actionsFile,
                                const std::vector<std::string>& defaults,
                                const std::string& command, bool remove);
