// Printable: a text from outside (a path, a loader message) made safe for
// a one-line error: control bytes are shown as escapes.
#pragma once

#include <string>

std::string Printable(const std::string& text);
