// Shortening a line with an ellipsis: where it cuts, in columns.
#include "display/CharacterWidth.h"
#include "display/Ellipsis.h"

#include <gtest/gtest.h>

#include <string>

using namespace BPrivate;

namespace {

TEST(EllipsisTest, CutsBetweenCharactersToFitTheWidth) {
  struct Case {
    const char* text;
    int width;
    const char* shortened;
  } cases[] = {
      {"notes.txt", 9, "notes.txt"},  // fits whole: untouched
      {"Ein_sehr_langer_Dateiname.txt", 12, "Ein_sehr_la\u2026"},
      {"Ein sehr langer Name", 10, "Ein sehr\u2026"},  // no space before it
      {"\u4e2d\u6587\u5b57\u7b26.txt", 6, "\u4e2d\u6587\u2026"},  // wide
      {"e\u0301e\u0301e\u0301e\u0301", 3, "e\u0301e\u0301\u2026"},
      // A joined emoji sequence is one character: not cut in two.
      {"\U0001F469\u200D\U0001F4BB\U0001F469\u200D\U0001F4BB", 4, "\u2026"},
      // A vowel sign stays with its consonant.
      {"\u0928\u092E\u0938\u094D\u0924\u0947\u0928\u092E", 5,
       "\u0928\u092E\u0938\u094D\u0924\u0947\u2026"},
      {"\u0928\u092E\u0938\u094D\u0924\u0947\u0928\u092E", 4,
       "\u0928\u092E\u0938\u094D\u2026"},
      {"abc", 0, ""},  // not even the ellipsis fits
      // A name set apart is closed before the ellipsis, which belongs to
      // the words around it.
      {"rm \u2068abcdef\u2069?", 6, "rm \u2068ab\u2069\u2026"},
      {"\u2068ab\u2069 cdef", 5, "\u2068ab\u2069 c\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string got = Ellipsize(c.text, c.width, TextColumns);
    EXPECT_EQ(got, c.shortened);
    EXPECT_LE(TextColumns(got), c.width);
  }
}

}  // namespace
