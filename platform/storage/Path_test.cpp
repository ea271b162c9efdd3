/*
 * Checks how BPath joins, normalises and refuses paths, first through a table of constructor
 * calls, then through Append and Unset on a single object. Nearly all of it is plain string work;
 * only the relative paths that are normalised depend on the folder the test runs in.
 */
#include <Path.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

namespace {

std::string Cwd() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

}  // namespace

TEST(PathTest, Table) {
  // A relative path is normalised against the working folder, so those rows build their expected
  // text from it.
  const std::string cwd = Cwd();
  struct Case {
    const char* path;
    const char* leaf;
    bool normalize;
    status_t status;
    std::string expected, expectedLeaf;
  } cases[] = {
      {"/a/b", nullptr, false, B_OK, "/a/b", "b"},
      {"/a/b", "c", false, B_OK, "/a/b/c", "c"},
      {"/a/b/", "c", false, B_OK, "/a/b/c", "c"},
      {"/a/b//", "", false, B_OK, "/a/b", "b"},
      {"/", "c", false, B_OK, "/c", "c"},
      {"/", nullptr, false, B_OK, "/", ""},
      {"/a", "c/d", false, B_OK, "/a/c/d", "d"},
      {"rel", "x", false, B_OK, "rel/x", "x"},
      {"/a/./b", "../c", false, B_OK, "/a/./b/../c", "c"},
      {"/a/./b//../c/", nullptr, true, B_OK, "/a/c", "c"},
      {"/a/b", "../../..", true, B_OK, "/", ""},
      {"rel", "x", true, B_OK, cwd + "/rel/x", "x"},
      {".", nullptr, true, B_OK, cwd, cwd.substr(cwd.rfind('/') + 1)},
      {"/a", "/abs", false, B_BAD_VALUE, "", ""},
      {"", "x", false, B_BAD_VALUE, "", ""},
      {nullptr, "x", false, B_BAD_VALUE, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path ? c.path : "(null)") + " + " +
                 (c.leaf ? c.leaf : "(null)") + (c.normalize ? " normalised" : ""));
    BPath path(c.path, c.leaf, c.normalize);
    EXPECT_EQ(path.InitCheck(), c.status);
    if (c.status != B_OK) {
      EXPECT_EQ(path.Path(), nullptr);
      EXPECT_EQ(path.Leaf(), nullptr);
      // Path() and Leaf() are null here and must not reach the string comparisons below.
      continue;
    }
    EXPECT_EQ(path.Path(), c.expected);
    EXPECT_EQ(path.Leaf(), c.expectedLeaf);
  }
}

TEST(PathTest, AppendAndUnset) {
  BPath path("/settings");
  ASSERT_EQ(path.Append("Kelvora.Quelldrop"), B_OK);
  EXPECT_STREQ(path.Path(), "/settings/Kelvora.Quelldrop");
  EXPECT_EQ(path.Append("/abs"), B_BAD_VALUE);
  EXPECT_EQ(path.Path(), nullptr) << "a failed join leaves no half path";
  // Unset turns the B_BAD_VALUE left by the failed join into B_NO_INIT, which the next Append
  // hands back without joining anything.
  path.Unset();
  EXPECT_EQ(path.Append("x"), B_NO_INIT);
  EXPECT_EQ(BPath().Path(), nullptr);
}
