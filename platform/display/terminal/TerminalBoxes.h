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

// An alert as the terminal shows it.
struct AlertPicture {
  std::vector<std::string> lines;
  // Whether the lines hold the whole text and every button: only then
  // may a key other than Escape answer.
  bool whole = true;
};

// A framed box with the title, the wrapped text and the buttons in rows
// (as many to a row as fit), `highlighted` one in reverse video; with
// `initials`, the first letter of each label is underlined, as it
// chooses the button; the keys below, when there is room. Within
// `columns` and `rows` the text and the buttons are always whole: where
// they cannot be, the lines say what size would show them instead, and
// the picture is not whole.
AlertPicture AlertBox(const AlertModel& alert, int highlighted, bool initials,
                      int columns, int rows = std::numeric_limits<int>::max());

// The dim line below the windows that says Escape stops their work.
std::string StopHint(int columns);

// The keys that answer an alert of `buttons` buttons, as one line.
std::string KeysHint(size_t buttons, bool initials);

}  // namespace BPrivate
