// Writing a whole buffer to a descriptor, through short writes and
// EINTR. False, with errno telling why, when the descriptor fails part
// way; what was written by then stays written. Async-signal-safe, so the
// terminal's signal handlers use it too.
#pragma once

#include <cstddef>
#include <string_view>

namespace BPrivate {

bool WriteAll(int fd, const char* bytes, size_t size);
inline bool WriteAll(int fd, std::string_view bytes) {
  return WriteAll(fd, bytes.data(), bytes.size());
}

}  // namespace BPrivate
