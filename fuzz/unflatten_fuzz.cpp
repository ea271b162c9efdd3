// Unflattening any bytes, from memory and from a stream that hands them
// out in small pieces: either both fail and leave the message empty, or
// both succeed with the same message, which flattens back to exactly the
// bytes read (the layout has one form for each message).
#include "FuzzTarget.h"

#include <DataIO.h>
#include <Message.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class PieceStream : public BDataIO {
 public:
  PieceStream(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
  ssize_t Read(void* buffer, size_t size) override {
    // Pieces of 1 to 7 bytes, as a pipe may give them.
    size_t n = std::min({size, fSize - fAt, 1 + fAt % 7});
    std::memcpy(buffer, fData + fAt, n);
    fAt += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t Write(const void*, size_t) override { return B_NOT_ALLOWED; }

 private:
  const uint8_t* fData;
  size_t fSize;
  size_t fAt = 0;
};

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  BMessage fromBytes('prev');
  fromBytes.AddInt32("prev", 1);
  status_t status = fromBytes.Unflatten(bytes, static_cast<ssize_t>(size));
  PieceStream stream(data, size);
  BMessage fromStream('prev');
  status_t streamStatus = fromStream.Unflatten(&stream);
  Require((status == B_OK) == (streamStatus == B_OK));
  if (status != B_OK) {
    Require(fromBytes.IsEmpty() && fromBytes.what == 0);
    Require(fromStream.IsEmpty() && fromStream.what == 0);
    return 0;
  }
  ssize_t flatSize = fromBytes.FlattenedSize();
  Require(flatSize > 0 && static_cast<size_t>(flatSize) <= size);
  std::vector<char> again(static_cast<size_t>(flatSize));
  Require(fromBytes.Flatten(again.data(), flatSize) == B_OK);
  Require(std::memcmp(again.data(), bytes, again.size()) == 0);
  std::vector<char> fromStreamFlat(static_cast<size_t>(fromStream.FlattenedSize()));
  Require(fromStreamFlat.size() == again.size());
  Require(fromStream.Flatten(fromStreamFlat.data(), flatSize) == B_OK);
  Require(fromStreamFlat == again);
  return 0;
}
