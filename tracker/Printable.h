// Printable: a name from outside (a path, a loader message) made safe for
// one line on a terminal. Nothing in the result can move the cursor,
// change colours or reorder the text around it: every C0 and C1 control
// byte, DEL, bytes that are not valid UTF-8, the bidirectional controls
// and the line and paragraph separators are written as escapes (\n, \t,
// \xHH for a byte, \u{HHHH} for a character), and a backslash as "\\", so
// two different names never print the same.
#pragma once

#include <string>

std::string Printable(const std::string& text);
