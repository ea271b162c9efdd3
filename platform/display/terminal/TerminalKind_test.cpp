// Reading compiled terminfo entries: whether a terminal can address its
// cursor.
#include "display/terminal/TerminalKind.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace BPrivate;
using qdtest::ScopedEnv;

namespace {

void PutShort(std::string* out, int value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

// A compiled entry named `names` with `strings` string capabilities, of
// which cursor addressing (the eleventh) is set when `cup`. `extended`:
// the format with 32-bit numbers. An odd name length and one number
// test the alignment the numbers need.
std::string Entry(const std::string& names, int strings, bool cup,
                  bool extended = false) {
  const std::string table = "\x1b[%i%p1%d;%p2%dH";
  std::string out;
  PutShort(&out, extended ? 01036 : 0432);
  PutShort(&out, static_cast<int>(names.size() + 1));
  PutShort(&out, 1);  // booleans
  PutShort(&out, 1);  // numbers
  PutShort(&out, strings);
  PutShort(&out, static_cast<int>(table.size() + 1));
  out += names;
  out.push_back('\0');
  out.push_back('\1');  // the boolean
  if (out.size() % 2 != 0) out.push_back('\0');
  out.append(extended ? 4 : 2, '\x50');  // the number
  for (int i = 0; i < strings; ++i) PutShort(&out, i == 10 && cup ? 0 : -1);
  out += table;
  out.push_back('\0');
  return out;
}

TEST(TerminalKindTest, EntriesSayWhetherTheCursorCanBeAddressed) {
  struct Case {
    const char* name;
    std::string entry;
    std::optional<bool> addressing;
  } cases[] = {
      {"with cup", Entry("vt|odd", 20, true), true},
      {"with cup, even names", Entry("vt|even", 20, true), true},
      {"cup absent", Entry("tty|printer", 20, false), false},
      {"too few strings to have it", Entry("glass", 5, true), false},
      {"extended numbers", Entry("new|ext", 20, true, true), true},
      {"extended, cup absent", Entry("new|ext", 20, false, true), false},
      {"not an entry", std::string("#!/bin/sh\necho hi\n"), std::nullopt},
      {"cut short", Entry("vt|odd", 20, true).substr(0, 30), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EntryHasCursorAddressing(c.entry), c.addressing);
  }
}

TEST(TerminalKindTest, TermAndTheEntryFoundDecide) {
  char folder[] = "/tmp/terminfo-test-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string dir = folder;
  ASSERT_EQ(::mkdir((dir + "/p").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir + "/v").c_str(), 0700), 0);
  std::ofstream(dir + "/p/printer") << Entry("printer", 20, false);
  std::ofstream(dir + "/v/vt-own") << Entry("vt-own", 20, true);
  ScopedEnv terminfo("TERMINFO", dir);
  struct Case {
    std::optional<std::string> term;
    bool canAddress;
  } cases[] = {
      {std::nullopt, false},
      {"", false},
      {"dumb", false},
      {"printer", false},  // found in $TERMINFO, without cup
      {"vt-own", true},
      {"no-such-terminal", true},  // unknown: taken as a modern one
      {"../p/printer", true},      // not an entry name: not looked up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term.value_or("(unset)"));
    ScopedEnv term("TERM", c.term);
    EXPECT_EQ(TerminalCanAddress(), c.canAddress);
  }
  std::remove((dir + "/p/printer").c_str());
  std::remove((dir + "/v/vt-own").c_str());
  ::rmdir((dir + "/p").c_str());
  ::rmdir((dir + "/v").c_str());
  ::rmdir(folder);
}

}  // namespace
