// ShellQuote: one word for a POSIX shell (and for the GLib command-line
// parser that Thunar uses), whatever bytes it holds: in single quotes,
// each ' written as '\''.
#pragma once

#include <string>

inline std::string ShellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
