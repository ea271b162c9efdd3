// The byte form of a flattened BMessage.
//
// Every integer is little-endian whatever the host's byte order; a float
// is its IEEE-754 single-precision bits as a uint32.
//
//   header, 20 bytes
//     magic       4 bytes  "QdMg"
//     version     uint32   1
//     what        uint32
//     fieldCount  int32    >= 0
//     bodySize    int32    >= 0, the bytes after the header
//   body: fieldCount fields back to back, exactly bodySize bytes
//     type        uint32   B_INT32_TYPE, B_FLOAT_TYPE, B_POINT_TYPE,
//                          B_STRING_TYPE or B_REF_TYPE
//     count       int32    >= 1
//     name        a string (below), at least one byte long; no two fields
//                 share a name
//     count values, by type
//       int32     int32
//       float     float
//       point     float x, float y
//       string    a string
//       ref       int64 device, int64 directory, uint8 hasName (0 or 1),
//                 a string for the name when hasName is 1, then a string
//                 for the directory's path (empty when unknown)
//   a string: int32 length >= 0, that many bytes none of which is zero,
//   then one zero byte.
//
// Reading checks every length against the bytes that are left before it
// uses it, so no input makes a reader allocate more than the input holds.
#pragma once

#include <SupportDefs.h>

namespace BPrivate {

constexpr char kMessageMagic[4] = {'Q', 'd', 'M', 'g'};
constexpr uint32 kMessageFormatVersion = 1;
constexpr size_t kMessageHeaderSize = 20;

}  // namespace BPrivate
