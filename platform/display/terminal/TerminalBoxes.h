// The terminal's pictures of windows and alerts: lines of safe text with
// the screen's style marks, at most `columns` columns wide.
#pragma once

#include "display/Display.h"
#include "display/WindowModel.h"

#include <string>
#include <vector>

namespace BPrivate {

// A framed box with the title and the window's labels and bars, laid out
// in rows by the views' tops and in columns scaled from their lefts.
std::vector<std::string> WindowBox(const WindowSnapshot& window, int columns);

// A framed box with the title, the wrapped text and the buttons in a row,
// `highlighted` one in reverse video; with `initials`, the first letter
// of each label is underlined, as it chooses the button.
std::vector<std::string> AlertBox(const AlertModel& alert, int highlighted,
                                  bool initials, int columns);

}  // namespace BPrivate
