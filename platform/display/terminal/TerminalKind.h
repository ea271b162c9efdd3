// Whether the terminal can be drawn on in place (a region redrawn with
// cursor movement and styles) or only written to line by line.
//
// TERM unset, empty or "dumb" is line by line. Otherwise the compiled
// terminfo entry for TERM is read directly (a few hundred bytes; no
// curses library): an entry without cursor addressing is line by line.
// A TERM with no entry found is taken as a terminal that can: the
// entries a system lacks are those of newer terminal emulators, and they
// all can.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace BPrivate {

// Whether a compiled terminfo entry (the legacy or the extended-number
// format) has cursor addressing; nothing when it is not such an entry.
std::optional<bool> EntryHasCursorAddressing(std::string_view entry);

// The files an entry for `term` may be in, in the order terminfo looks:
// $TERMINFO, ~/.terminfo, $TERMINFO_DIRS (empty: the system's), then
// the system's folders.
std::vector<std::string> TerminfoCandidates(const std::string& term);

// Reads TERM and terminfo as above.
bool TerminalCanAddress();

}  // namespace BPrivate
