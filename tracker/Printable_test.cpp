// Printable: what may reach a terminal from a name, and that distinct
// names stay distinct.
#include "Printable.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintableTest, EscapesWhatActsOnTheTerminal) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"a\nb\tc", "a\\nb\\tc"},
      {"back\\slash", "back\\\\slash"},
      {"\x1b[2Jbell\a\x7f", "\\x1b[2Jbell\\x07\\x7f"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x80\xa6 \xf0\x9f\x98\x80"},
      {"c1\xc2\x9b" "31m", "c1\\u{009b}31m"},           // CSI as a C1 control
      {"\xc2\x85next", "\\u{0085}next"},
      {"txt.\xe2\x80\xae" "exe", "txt.\\u{202e}exe"},      // right-to-left override
      {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u{2066}x\\u{2069}"},
      {"\xe2\x80\x8f\xd8\x9c", "\\u{200f}\\u{061c}"},
      {"line\xe2\x80\xa8" "sep", "line\\u{2028}sep"},
      {"\xff\xfe", "\\xff\\xfe"},                        // never UTF-8
      {"\xc3", "\\xc3"},                                 // cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                        // overlong "/"
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},               // a surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},      // past U+10FFFF
      {"\xe2\x80" "a", "\\xe2\\x80a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(Printable(c.in), c.out);
  }
  // An escape typed into a name does not read as the byte it names.
  EXPECT_NE(Printable("\\x1b"), Printable("\x1b"));
}

}  // namespace
