// Making outside text safe for any display to draw.
#include "display/DisplayText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace BPrivate {
namespace {

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

TEST(DisplayTextTest, SanitizeKeepsValidTextAndReplacesEverythingElse) {
  struct Case {
    const char* name;
    // Strings rather than char pointers, so that the NUL case keeps its full seven bytes.
    std::string in, out;
  };
  // Each failed decode skips one byte, so the replacements count bytes, not sequences: E2 80 gives
  // two, one for the lead that lacks its third byte and one for the 80 left alone. C2 9B decodes
  // properly to U+009B and gives one. The literals before "2J" are split because a hex escape
  // would otherwise take the 2 as another digit.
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
      {"tab becomes a space", "a\tb", "a b"},
  };
  for (const Case& c : cases) {
    // Names the failing row, since the inputs hold unprintable bytes.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sanitize(c.in), c.out);
  }
}

}  // namespace
}  // namespace BPrivate
