// gtest first: Xlib's macros (None) would break its headers.
#include <gtest/gtest.h>

#include "display/x11/VisualOrder.h"

namespace BPrivate {
namespace {

TEST(VisualOrderTest, RightToLeftRunsAreReversedInALeftToRightLine) {
  struct Case {
    const char* logical;
    const char* visual;
  } cases[] = {
      {"notes.txt", "notes.txt"},
      {"\u0645\u0644\u0641", "\u0641\u0644\u0645"},
      {"\u0645\u0644\u0641.txt", "\u0641\u0644\u0645.txt"},
      // Two words and the space between are one run; the space after
      // the run stays where it is.
      {"Zu \u0645\u0644 \u0641\u064A x", "Zu \u064A\u0641 \u0644\u0645 x"},
      // A mark stays after its base.
      {"\u05D0\u05B8\u05D1", "\u05D1\u05D0\u05B8"},
      {"\u4e2d\u6587", "\u4e2d\u6587"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logical);
    EXPECT_EQ(VisualOrder(c.logical), c.visual);
  }
}

}  // namespace
}  // namespace BPrivate
