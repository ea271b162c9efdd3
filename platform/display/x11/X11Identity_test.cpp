// gtest first: Xlib's macros (None) would break its headers.
#include <gtest/gtest.h>

#include "display/x11/X11Identity.h"

namespace BPrivate {
namespace {

TEST(WindowClassTest, NamedAfterTheApplicationElseTheProcess) {
  struct Case {
    const char* signature;
    const char* program;
    WindowClass expected;
  } cases[] = {
      {"application/x-Example.Sample", "some-host", {"sample", "Sample"}},
      {"application/x-vnd.Maker-App", "some-host", {"maker-app", "Maker-App"}},
      {"application/tool", "some-host", {"tool", "Tool"}},
      {"", "some-host", {"some-host", "Some-host"}},
      // Nothing usable in the signature: the process's name.
      {"application/x-vnd.\xE2\x80\xA6 *", "x11_test", {"x11_test", "X11_test"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signature);
    EXPECT_EQ(ClassFor(c.signature, c.program), c.expected);
  }
}

TEST(WindowIconTest, EachSizeIsWidthHeightAndItsPixels) {
  const std::vector<unsigned long> icon = IconData();
  size_t at = 0, sizes = 0;
  while (at + 2 <= icon.size()) {
    const unsigned long width = icon[at], height = icon[at + 1];
    EXPECT_EQ(width, height);
    at += 2 + width * height;
    ++sizes;
  }
  EXPECT_EQ(at, icon.size());
  EXPECT_GE(sizes, 2u);
  // Some pixels are opaque, the corners are clear.
  EXPECT_EQ(icon[2] >> 24, 0u);
  EXPECT_EQ(icon[2 + 8 * 16 + 8] >> 24, 0xFFu);
}

}  // namespace
}  // namespace BPrivate
