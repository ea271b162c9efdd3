// Writing a whole buffer to a descriptor, through short writes and
// EINTR. Async-signal-safe, so the terminal's signal handlers use it
// too; a failing descriptor ends the write silently (there is nobody
// left to tell: it is the terminal that went away).
#pragma once

#include <cstddef>
#include <string_view>

namespace BPrivate {

void WriteAll(int fd, const char* bytes, size_t size);
inline void WriteAll(int fd, std::string_view bytes) {
  WriteAll(fd, bytes.data(), bytes.size());
}

}  // namespace BPrivate
