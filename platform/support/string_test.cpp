/*
 * Checks building a BString piece by piece, and that null text acts as empty text.
 */
#include <String.h>

#include <gtest/gtest.h>

TEST(String, AssignsAppendsAndCompares) {
  BString text;
  text = "Open the folder ";
  text.Append("report.d");
  text += "?";
  EXPECT_STREQ(text.String(), "Open the folder report.d?");
  // 16 characters, then 8, then 1.
  EXPECT_EQ(text.Length(), 25);
  EXPECT_TRUE(text == "Open the folder report.d?");
}

TEST(String, NullTextCountsAsEmpty) {
  BString text(static_cast<const char*>(nullptr));
  EXPECT_STREQ(text.String(), "");
  text << "a" << BString("b") << -12;
  EXPECT_STREQ(text.String(), "ab-12");
  // Must leave ab-12 alone; the assignment after it does the emptying.
  text.Append(static_cast<const char*>(nullptr));
  text = static_cast<const char*>(nullptr);
  EXPECT_EQ(text.Length(), 0);
  EXPECT_TRUE(text == nullptr);
}
