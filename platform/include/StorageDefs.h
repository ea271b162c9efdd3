// Storage kit limits and open modes.
#pragma once

#include <SupportDefs.h>

constexpr int B_FILE_NAME_LENGTH = 256;   // a leaf name and its zero
constexpr int B_PATH_NAME_LENGTH = 1024;

// Open modes of BFile::SetTo.
constexpr uint32 B_READ_ONLY = 0x0000;
constexpr uint32 B_WRITE_ONLY = 0x0001;
constexpr uint32 B_READ_WRITE = 0x0002;
constexpr uint32 B_CREATE_FILE = 0x0200;
constexpr uint32 B_ERASE_FILE = 0x0400;
constexpr uint32 B_FAIL_IF_EXISTS = 0x0800;
constexpr uint32 B_OPEN_AT_END = 0x1000;
