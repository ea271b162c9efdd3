// The entries of a colon-separated list such as PATH, empty ones left
// out: in PATH an empty entry means the working folder, which is no
// place to pick a program from.
#pragma once

#include <string_view>
#include <vector>

namespace BPrivate {

inline std::vector<std::string_view> SearchPathEntries(std::string_view list) {
  std::vector<std::string_view> entries;
  while (true) {
    const size_t colon = list.find(':');
    const std::string_view entry = list.substr(0, colon);
    if (!entry.empty()) entries.push_back(entry);
    if (colon == std::string_view::npos) return entries;
    list.remove_prefix(colon + 1);
  }
}

}  // namespace BPrivate
