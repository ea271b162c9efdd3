// Type codes of message fields: four characters packed big-end first.
#pragma once

#include <cstdint>

typedef uint32_t type_code;

constexpr type_code B_ANY_TYPE = 0x414E5954;     // 'ANYT'
constexpr type_code B_STRING_TYPE = 0x43535452;  // 'CSTR'
constexpr type_code B_INT32_TYPE = 0x4C4F4E47;   // 'LONG'
constexpr type_code B_FLOAT_TYPE = 0x464C4F54;   // 'FLOT'
constexpr type_code B_POINT_TYPE = 0x42504E54;   // 'BPNT'
constexpr type_code B_REF_TYPE = 0x52524546;     // 'RREF'
