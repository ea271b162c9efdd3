// Outside text made safe: one verdict on what is harmful, rendered for
// the screen (replaced) and for standard error (escaped).
#include "support/SafeText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BPrivate {
namespace {

// The bytes are spelled out here so that the expected results do not depend on the code under
// test.
const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(SafeTextTest, SanitizeKeepsValidTextAndReplacesEverythingElse) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"plain", "notes.txt", "notes.txt"},
      {"UTF-8 kept", "Loading\u2026 \u00e9t\u00e9", "Loading\u2026 \u00e9t\u00e9"},
      {"four-byte character kept", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"U+FFFD itself kept", kBad, kBad},
      {"ESC and BEL", "a\x1b]0;x\x07z", "a" + kBad + "]0;x" + kBad + "z"},
      {"newline, CR, NUL", std::string("a\nb\rc\0d", 7),
       "a" + kBad + "b" + kBad + "c" + kBad + "d"},
      {"DEL", "a\x7f", "a" + kBad},
      {"C1 CSI as UTF-8", "a\xc2\x9b" "2J", "a" + kBad + "2J"},
      {"lone C1 byte", "a\x9b" "2J", "a" + kBad + "2J"},
      {"truncated sequence", "a\xe2\x80", "a" + kBad + kBad},
      {"overlong slash", "\xc0\xaf", kBad + kBad},
      {"surrogate", "\xed\xa0\x80", kBad + kBad + kBad},
      {"lead past U+10FFFF", "\xf5\x80\x80\x80", kBad + kBad + kBad + kBad},
      {"lone continuation byte", "a\x80z", "a" + kBad + "z"},
      {"two-byte sequence kept", "\xc2\xa9", "\xc2\xa9"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", kBad + kBad + kBad + kBad},
      {"bidi override", "a\u202Eb", "a" + kBad + "b"},
      {"bidi isolate", "a\u2066b\u2069", "a" + kBad + "b" + kBad},
      // A first-strong isolate sets a name apart: kept only with the mark
      // that closes it, so none can run on past what it was put around.
      {"first-strong isolate with its close", "a\u2068b\u2069c",
       "a\u2068b\u2069c"},
      {"nested pairs", "\u2068a\u2068b\u2069\u2069", "\u2068a\u2068b\u2069\u2069"},
      {"isolate left open", "a\u2068b", "a" + kBad + "b"},
      {"close with nothing open", "a\u2069b\u2068", "a" + kBad + "b" + kBad},
      {"one pair and one open", "\u2068\u2068a\u2069",
       kBad + "\u2068a\u2069"},
      {"tab becomes a space", "a\tb", "a b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sanitize(c.in), c.out);
  }
}

TEST(SafeTextTest, PrintableEscapesWhatActsOnTheTerminal) {
  // C2 9B decodes to 0x9B and prints as one character escape, while E2 80 before an "a" fails at
  // the third byte, so both bytes are escaped singly and the "a" is kept.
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
    // These cases have no name, so the trace shows the input, with its control bytes escaped by
    // the test library.
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(Printable(c.in), c.out);
  }
  // An escape typed into a name does not read as the byte it names.
  EXPECT_NE(Printable("\\x1b"), Printable("\x1b"));
}

// The screen and standard error judge a name alike: what one cleans, the
// other cleans too, and what one keeps, the other keeps as it is.
TEST(SafeTextTest, ScreenAndStandardErrorGiveOneVerdict) {
  struct Case {
    const char* name;
    std::string in;
    bool harmful;
  };
  // A name with a backslash would not fit here: Printable doubles it and Sanitize keeps it, so the
  // two would differ on harmless text. The zero-width joiner is not in IsHarmful and must pass
  // through both.
  const std::vector<Case> cases = {
      {"plain", "report 2024.pdf", false},
      {"accents and ellipsis", "caf\u00e9 \u2026", false},
      {"emoji", "\xf0\x9f\x98\x80", false},
      {"right-to-left letters", "\u05e9\u05dc\u05d5\u05dd", false},
      {"U+FFFD itself", kBad, false},
      {"zero-width joiner", "a\u200Db", false},
      {"ESC", "a\x1b[2J", true},
      {"newline", "a\nb", true},
      {"carriage return", "a\rb", true},
      {"DEL", "a\x7f", true},
      {"C1 control", "a\xc2\x9b", true},
      {"Arabic letter mark", "a\u061Cb", true},
      {"left-to-right mark", "a\u200Eb", true},
      {"right-to-left mark", "a\u200Fb", true},
      {"embedding", "a\u202Ab", true},
      {"override", "txt.\u202Eexe", true},
      {"isolate", "a\u2068b", true},
      {"line separator", "a\u2028b", true},
      {"paragraph separator", "a\u2029b", true},
      {"invalid byte", "a\xff" "b", true},
      {"truncated sequence", "a\xe2\x80", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only whether the text changed counts. This works because each replacement differs from the
    // bytes it stands for, so harmful input cannot come out equal.
    EXPECT_EQ(Sanitize(c.in) != c.in, c.harmful);
    EXPECT_EQ(Printable(c.in) != c.in, c.harmful);
  }
}

}  // namespace
}  // namespace BPrivate
