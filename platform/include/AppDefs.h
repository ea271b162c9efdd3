// System message codes.
#pragma once

#include <SupportDefs.h>

constexpr uint32 B_ARGV_RECEIVED = 0x5F415247;   // '_ARG'
constexpr uint32 B_QUIT_REQUESTED = 0x5F515251;  // '_QRQ'
constexpr uint32 B_READY_TO_RUN = 0x5F524541;    // '_REA'
