// Status codes. Errors sit below B_OK (0), so one signed value carries a
// byte count or an error (BFile::Read, BFile::Write) and `< B_OK` tests
// for any failure. Each group starts at a base of its own, far from the
// others, so no two names share a value and a code can be named by
// looking its value up.
#pragma once

#include <cstdint>

typedef int32_t status_t;

constexpr status_t B_GENERAL_ERROR_BASE = INT32_MIN;
constexpr status_t B_APP_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x1000;
constexpr status_t B_STORAGE_ERROR_BASE = B_GENERAL_ERROR_BASE + 0x6000;

constexpr status_t B_OK = 0;
constexpr status_t B_ERROR = -1;

// General errors.
constexpr status_t B_NO_MEMORY = B_GENERAL_ERROR_BASE + 0x0;
constexpr status_t B_IO_ERROR = B_GENERAL_ERROR_BASE + 0x1;
constexpr status_t B_PERMISSION_DENIED = B_GENERAL_ERROR_BASE + 0x2;
constexpr status_t B_BAD_INDEX = B_GENERAL_ERROR_BASE + 0x3;
constexpr status_t B_BAD_TYPE = B_GENERAL_ERROR_BASE + 0x4;
constexpr status_t B_BAD_VALUE = B_GENERAL_ERROR_BASE + 0x5;
constexpr status_t B_MISMATCHED_VALUES = B_GENERAL_ERROR_BASE + 0x6;
constexpr status_t B_NAME_NOT_FOUND = B_GENERAL_ERROR_BASE + 0x7;
constexpr status_t B_NAME_IN_USE = B_GENERAL_ERROR_BASE + 0x8;
constexpr status_t B_TIMED_OUT = B_GENERAL_ERROR_BASE + 0x9;
constexpr status_t B_INTERRUPTED = B_GENERAL_ERROR_BASE + 0xA;
constexpr status_t B_WOULD_BLOCK = B_GENERAL_ERROR_BASE + 0xB;
constexpr status_t B_CANCELED = B_GENERAL_ERROR_BASE + 0xC;
constexpr status_t B_NO_INIT = B_GENERAL_ERROR_BASE + 0xD;
constexpr status_t B_BUSY = B_GENERAL_ERROR_BASE + 0xE;
constexpr status_t B_NOT_ALLOWED = B_GENERAL_ERROR_BASE + 0xF;
constexpr status_t B_BAD_DATA = B_GENERAL_ERROR_BASE + 0x10;
constexpr status_t B_NOT_SUPPORTED = B_GENERAL_ERROR_BASE + 0x11;
constexpr status_t B_BAD_THREAD_ID = B_GENERAL_ERROR_BASE + 0x12;

// Application kit errors.
constexpr status_t B_BAD_REPLY = B_APP_ERROR_BASE + 0x0;
constexpr status_t B_DUPLICATE_REPLY = B_APP_ERROR_BASE + 0x1;
constexpr status_t B_MESSAGE_TO_SELF = B_APP_ERROR_BASE + 0x2;
constexpr status_t B_BAD_HANDLER = B_APP_ERROR_BASE + 0x3;
constexpr status_t B_ALREADY_RUNNING = B_APP_ERROR_BASE + 0x4;
constexpr status_t B_LAUNCH_FAILED = B_APP_ERROR_BASE + 0x5;
constexpr status_t B_AMBIGUOUS_APP_LAUNCH = B_APP_ERROR_BASE + 0x6;
constexpr status_t B_UNKNOWN_MIME_TYPE = B_APP_ERROR_BASE + 0x7;
constexpr status_t B_BAD_SCRIPT_SYNTAX = B_APP_ERROR_BASE + 0x8;
constexpr status_t B_NOT_A_MESSAGE = B_APP_ERROR_BASE + 0x9;

// Storage kit errors.
constexpr status_t B_FILE_ERROR = B_STORAGE_ERROR_BASE + 0x0;
constexpr status_t B_FILE_NOT_FOUND = B_STORAGE_ERROR_BASE + 0x1;
constexpr status_t B_FILE_EXISTS = B_STORAGE_ERROR_BASE + 0x2;
constexpr status_t B_ENTRY_NOT_FOUND = B_STORAGE_ERROR_BASE + 0x3;
constexpr status_t B_NAME_TOO_LONG = B_STORAGE_ERROR_BASE + 0x4;
constexpr status_t B_NOT_A_DIRECTORY = B_STORAGE_ERROR_BASE + 0x5;
constexpr status_t B_DIRECTORY_NOT_EMPTY = B_STORAGE_ERROR_BASE + 0x6;
constexpr status_t B_DEVICE_FULL = B_STORAGE_ERROR_BASE + 0x7;
constexpr status_t B_READ_ONLY_DEVICE = B_STORAGE_ERROR_BASE + 0x8;
constexpr status_t B_IS_A_DIRECTORY = B_STORAGE_ERROR_BASE + 0x9;
constexpr status_t B_NO_MORE_FDS = B_STORAGE_ERROR_BASE + 0xA;
constexpr status_t B_CROSS_DEVICE_LINK = B_STORAGE_ERROR_BASE + 0xB;
constexpr status_t B_LINK_LIMIT = B_STORAGE_ERROR_BASE + 0xC;
constexpr status_t B_BUSTED_PIPE = B_STORAGE_ERROR_BASE + 0xD;
