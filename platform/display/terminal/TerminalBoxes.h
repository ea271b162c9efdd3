// The terminal's pictures of windows and alerts: lines of safe text with
// the screen's style marks, at most `columns` columns wide.
#pragma once

#include "interface/Display.h"
#include "interface/WindowModel.h"

#include <limits>
#include <string>
#include <vector>

namespace BPrivate {

// A framed box with the title and the window's labels and bars, laid out
// in rows by the views' tops and in columns scaled from their lefts.
std::vector<std::string> WindowBox(const WindowSnapshot& window, int columns);

// A framed box with the title, the wrapped text and the buttons in rows
// (as many to a row as fit), `highlighted` one in reverse video; with
// `initials`, the first letter of each label is underlined, as it
// chooses the button; the keys below. Within `rows` lines the buttons
// stay whole, the text gives way; narrower than one button, a single
// line saying so.
std::vector<std::string> AlertBox(const AlertModel& alert, int highlighted,
                                  bool initials, int columns,
                                  int rows = std::numeric_limits<int>::max());

// The keys that answer an alert of `buttons` buttons, as one line.
std::string KeysHint(size_t buttons, bool initials);

}  // namespace BPrivate
