// error_check on the copy of P.cpp built into the tests: the label as it
// is, then the name of a known status code, on standard output.
#include "CapturedOutput.h"

#include <Errors.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

void error_check(const char* label, status_t code);

namespace {

using qdtest::CapturedOutput;

// The values are written out, not taken from Errors.h, so a wrong
// constant shows here too.
constexpr status_t Code(uint32_t value) { return static_cast<status_t>(value); }

TEST(ErrorCheck, EveryKnownCodeFollowsTheLabel) {
  struct Row {
    status_t code;
    const char* line;
  };
  const Row rows[] = {
      {Code(0x00000000), "B_OK \n"},
      {Code(0xFFFFFFFF), "B_ERROR \n"},
      {Code(0x80006003), "B_ENTRY_NOT_FOUND \n"},
      {Code(0x80006000), "B_FILE_ERROR \n"},
      {Code(0x8000000F), "B_NOT_ALLOWED \n"},
      {Code(0x80006007), "B_DEVICE_FULL \n"},
      {Code(0x80000000), "B_NO_MEMORY \n"},
      {Code(0x80000005), "B_BAD_VALUE \n"},
      {Code(0x8000000E), "B_BUSY \n"},
      {Code(0x8000000D), "B_NO_INIT \n"},
      {Code(0x80000002), "B_PERMISSION_DENIED \n"},
      {Code(0x80006002), "B_FILE_EXISTS \n"},
      {Code(0x80000003), "B_BAD_INDEX \n"},
      {Code(0x80000004), "B_BAD_TYPE \n"},
      {Code(0x80000007), "B_NAME_NOT_FOUND \n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(CapturedOutput([&] { error_check("open settings: ", row.code); }),
              std::string("open settings: ") + row.line);
  }
}

TEST(ErrorCheck, LabelIsWrittenAsItIs) {
  struct Case {
    const char* label;
    status_t code;
    const char* out;
  };
  const Case cases[] = {
      {"find entry: ", B_ENTRY_NOT_FOUND, "find entry: B_ENTRY_NOT_FOUND \n"},
      {"", -1, "B_ERROR \n"},
      {"removed\n", 0, "removed\nB_OK \n"},
      {"100% done, %s%n%d: ", B_BUSY, "100% done, %s%n%d: B_BUSY \n"},
      {"%s%n", 12345, "%s%n"},
      {"caf\xc3\xa9 \\n\t", B_BAD_TYPE, "caf\xc3\xa9 \\n\tB_BAD_TYPE \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.label)));
    EXPECT_EQ(CapturedOutput([&] { error_check(c.label, c.code); }), c.out);
  }
}

// An unknown code leaves the label alone, without a line end, so the next
// output continues the line. Codes that match a known one in their low
// bits only, or the platform's other errors, are unknown.
TEST(ErrorCheck, UnknownCodeWritesTheLabelAlone) {
  const status_t unknown[] = {
      1,           0x7FFFFFFF,      Code(0x00006003),  Code(0x80016003),
      -2,          Code(0xC0000000), B_TIMED_OUT,      B_IO_ERROR,
      B_LAUNCH_FAILED, B_FILE_NOT_FOUND, B_NOT_A_DIRECTORY,
  };
  for (status_t code : unknown) {
    SCOPED_TRACE(code);
    EXPECT_EQ(CapturedOutput([&] {
                error_check("wait: ", code);
                error_check("then ", B_OK);
              }),
              "wait: then B_OK \n");
  }
}

}  // namespace
