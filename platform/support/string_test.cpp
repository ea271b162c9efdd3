#include <String.h>

#include <gtest/gtest.h>

TEST(String, BuildsTheQuestionTextAsTheAddOnDoes) {
  BString question;
  question = "Are you sure you want to remove ";
  question.Append("report.txt");
  question += "?";
  EXPECT_STREQ(question.String(), "Are you sure you want to remove report.txt?");
  EXPECT_EQ(question.Length(), 43);
  EXPECT_TRUE(question == "Are you sure you want to remove report.txt?");
}

TEST(String, NullTextCountsAsEmpty) {
  BString text(static_cast<const char*>(nullptr));
  EXPECT_STREQ(text.String(), "");
  text << "a" << BString("b") << -12;
  EXPECT_STREQ(text.String(), "ab-12");
  text.Append(static_cast<const char*>(nullptr));
  text = static_cast<const char*>(nullptr);
  EXPECT_EQ(text.Length(), 0);
  EXPECT_TRUE(text == nullptr);
}
