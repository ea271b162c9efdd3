// BDataIO: a byte stream that messages flatten into and unflatten from.
#pragma once

#include <SupportDefs.h>

class BDataIO {
 public:
  virtual ~BDataIO() = default;
  // Both return the bytes moved (possibly fewer than asked at the end of
  // the stream) or a negative error.
  virtual ssize_t Read(void* buffer, size_t size) = 0;
  virtual ssize_t Write(const void* buffer, size_t size) = 0;
};
