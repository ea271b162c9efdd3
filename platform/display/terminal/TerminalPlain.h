// The terminal's plain form, for terminals that cannot move the cursor:
// alerts and windows as lines of plain safe text, with no frames and no
// style marks, at most `columns` columns wide.
#pragma once

#include "interface/Display.h"
#include "interface/WindowModel.h"

#include <string>
#include <vector>

namespace BPrivate {

// The title and the text, one numbered line per button, the keys, and
// last the button Enter chooses now (`focus`), so that moving the focus
// changes only that line.
std::vector<std::string> PlainAlert(const AlertModel& alert, int focus,
                                    bool initials, int columns);

// One line for a window: its title, its labels' texts and its bars'
// texts and percentages, in the views' order.
std::string PlainWindow(const WindowSnapshot& window, int columns);

}  // namespace BPrivate
