// Word-wrapping shared by the displays, over a measure of one unit per
// code point: easy sums, same rules as a font or the terminal's columns.
#include "display/TextWrap.h"

#include "support/SafeText.h"

#include <gtest/gtest.h>

namespace BPrivate {
namespace {

// The isolates' marks draw as nothing, as on every display.
int OneEach(std::string_view text) {
  int width = 0;
  for (size_t pos = 0; pos < text.size();)
    width += IsIsolateMark(NextCodePoint(text, &pos)) ? 0 : 1;
  return width;
}

TEST(WrapTextTest, BreaksAtLineFeedsThenWordsThenInsideLongWords) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {""}},
      {"short", 10, {"short"}},
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 13, {"one two three"}},
      {"a\nb", 10, {"a", "b"}},
      // The first-run notice ends with two line feeds: two empty lines.
      {"Use it.\n\n", 10, {"Use it.", "", ""}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"go abcdefghij now", 4, {"go", "abcd", "efgh", "ij", "now"}},
      {"x  y", 10, {"x y"}},
      // Multi-byte characters are never split.
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, {"\xc3\xa9\xc3\xa9", "\xc3\xa9"}},
      // A name set apart and cut in two is set apart on both lines, and
      // the words after it are outside it.
      {"rm \u2068ab cd\u2069 ok", 5, {"rm \u2068ab\u2069", "\u2068cd\u2069 ok"}},
      {"\u2068abcdef\u2069", 3, {"\u2068abc\u2069", "\u2068def\u2069"}},
      {"\u2068a\u2069\nb", 9, {"\u2068a\u2069", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, c.width, OneEach), c.lines) << c.text;
  }
}

TEST(WrapTextTest, ControlCharactersAndBrokenBytesAreReplaced) {
  std::vector<std::string> lines =
      WrapText("rm \x1b]0;x\x07 \xff\xfe", 100, OneEach);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find('\x1b'), std::string::npos);
  EXPECT_EQ(lines[0].find('\x07'), std::string::npos);
  EXPECT_EQ(lines[0], "rm \xef\xbf\xbd]0;x\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd");
}

}  // namespace
}  // namespace BPrivate
