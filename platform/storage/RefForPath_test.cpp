/*
 * Checks get_ref_for_path against a small tree holding a file, a folder, a link to that folder and
 * a dangling link. The two table tests enter a fresh temporary folder, so that relative paths
 * resolve there, and run their paths in turn: one compares the ref with a stat of the expected
 * folder, the other compares the reason given. The last test needs a real /tmp. The working folder
 * is shared by the whole process, so nothing running beside these tests may rely on relative
 * paths.
 */
#include <Entry.h>

#include "KitEntries.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

using qdtest::TempTree;
using qdtest::WriteFile;

namespace {

std::string RealPath(const std::string& path) {
  // With a null buffer realpath allocates the result, so it is freed here once copied; on failure
  // the pointer is null, which free accepts, and the caller gets an empty string.
  char* real = ::realpath(path.c_str(), nullptr);
  std::string result = real ? real : "";
  std::free(real);
  return result;
}

// Switches the working folder for its scope.
class InFolder {
 public:
  // The old folder is read before chdir, while "." still means it, and kept as an absolute path so
  // that the way back works from anywhere.
  explicit InFolder(const std::string& path) : fOld(RealPath(".")) {
    fEntered = ::chdir(path.c_str()) == 0;
  }
  ~InFolder() {
    // Carrying on in the wrong folder would mislead every later relative path, and a destructor
    // has no way to return the failure.
    if (fEntered && ::chdir(fOld.c_str()) != 0) std::abort();
  }
  bool Entered() const { return fEntered; }

 private:
  std::string fOld;
  bool fEntered;
};

}  // namespace

// Paths are relative to the temporary folder (the test runs inside it);
// the expected ref names `leaf` inside `folder` (both relative to it too).
TEST(RefForPathTest, Table) {
  TempTree tmp;
  WriteFile(tmp / "file");
  ASSERT_EQ(::mkdir((tmp / "dir").c_str(), 0755), 0);
  WriteFile(tmp / "dir/inner");
  ASSERT_EQ(::symlink("dir", (tmp / "link").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (tmp / "dangling").c_str()), 0);
  // Declared after tmp and so destroyed first: the test has left the temporary folder by the time
  // tmp's destructor runs.
  InFolder inside(tmp.Path());
  ASSERT_TRUE(inside.Entered());
  // The ref records its folder's real path, so the expected one must be resolved too, in case
  // tmp.Path() passes through a link.
  const std::string base = RealPath(".");

  // Refused rows have null for folder and leaf. "dir/./" loses its slash and is refused for the
  // leaf "."; "link/inner" splits into "link", resolved to base/dir, and the leaf "inner".
  struct Case {
    std::string path;
    status_t status;
    const char* folder;  // where the ref's leaf lives, relative to base
    const char* leaf;
  } cases[] = {
      {"file", B_OK, "", "file"},
      {tmp / "file", B_OK, "", "file"},
      {"./file", B_OK, "", "file"},
      {"dir", B_OK, "", "dir"},
      {"dir/", B_OK, "", "dir"},
      {"dir//", B_OK, "", "dir"},
      {"dir/inner", B_OK, "dir", "inner"},
      {"dir/../file", B_OK, "", "file"},
      {"link", B_OK, "", "link"},              // the link itself
      {"link/inner", B_OK, "dir", "inner"},    // through a link to its folder
      {"link/", B_BAD_VALUE, nullptr, nullptr},  // a slash never follows it
      {"link//", B_BAD_VALUE, nullptr, nullptr},
      {"dangling", B_OK, "", "dangling"},
      {"dangling/", B_BAD_VALUE, nullptr, nullptr},
      {"missing/", B_ENTRY_NOT_FOUND, nullptr, nullptr},
      {"file/", B_NOT_A_DIRECTORY, nullptr, nullptr},
      {"missing", B_ENTRY_NOT_FOUND, nullptr, nullptr},
      {"missing/x", B_ENTRY_NOT_FOUND, nullptr, nullptr},
      {"", B_BAD_VALUE, nullptr, nullptr},
      {".", B_BAD_VALUE, nullptr, nullptr},
      {"..", B_BAD_VALUE, nullptr, nullptr},
      {"./.", B_BAD_VALUE, nullptr, nullptr},
      {"dir/.", B_BAD_VALUE, nullptr, nullptr},
      {"dir/..", B_BAD_VALUE, nullptr, nullptr},
      {"dir/./", B_BAD_VALUE, nullptr, nullptr},
      {"/", B_BAD_VALUE, nullptr, nullptr},
      {"//", B_BAD_VALUE, nullptr, nullptr},
      {"/..", B_BAD_VALUE, nullptr, nullptr},
      {std::string(300, 'n'), B_NAME_TOO_LONG, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("path \"" + c.path + "\"");
    entry_ref ref(7, 7, "untouched");
    status_t status = get_ref_for_path(c.path.c_str(), &ref);
    EXPECT_EQ(status, c.status);
    if (c.status != B_OK) {
      EXPECT_STREQ(ref.name, "untouched") << "a failure leaves the ref";
      continue;
    }
    // An empty folder means base itself, added without a slash because directory_path() is
    // compared as text.
    std::string folder = *c.folder ? base + "/" + c.folder : base;
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(ref.device, st.st_dev);
    EXPECT_EQ(ref.directory, st.st_ino);
    EXPECT_STREQ(ref.name, c.leaf);
    EXPECT_EQ(ref.directory_path(), folder);
  }
  EXPECT_EQ(get_ref_for_path(nullptr, nullptr), B_BAD_VALUE);
}

// Each refusal names the rule the path broke, or leaves the file
// system's answer to the status; a success names none.
TEST(RefForPathTest, SaysWhyItRefused) {
  TempTree tmp;
  WriteFile(tmp / "file");
  ASSERT_EQ(::mkdir((tmp / "dir").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("dir", (tmp / "link").c_str()), 0);
  InFolder inside(tmp.Path());
  ASSERT_TRUE(inside.Entered());

  // "file/" and "file/x" share a status but not a reason: the first fails the folder check after
  // lstat, while the second resolves "file" as the parent and fails only when that is opened as a
  // folder.
  struct Case {
    std::string path;
    status_t status;
    path_refusal why;
  } cases[] = {
      {"file", B_OK, path_refusal::kNone},
      {"dir/", B_OK, path_refusal::kNone},
      {"", B_BAD_VALUE, path_refusal::kEmpty},
      {"/", B_BAD_VALUE, path_refusal::kRoot},
      {"///", B_BAD_VALUE, path_refusal::kRoot},
      {".", B_BAD_VALUE, path_refusal::kDotOrDotDot},
      {"dir/..", B_BAD_VALUE, path_refusal::kDotOrDotDot},
      {"link/", B_BAD_VALUE, path_refusal::kLinkWithSlash},
      {"file/", B_NOT_A_DIRECTORY, path_refusal::kNotAFolder},
      {std::string(300, 'n'), B_NAME_TOO_LONG, path_refusal::kNameTooLong},
      {"missing", B_ENTRY_NOT_FOUND, path_refusal::kFileSystem},
      {"missing/", B_ENTRY_NOT_FOUND, path_refusal::kFileSystem},
      {"file/x", B_NOT_A_DIRECTORY, path_refusal::kFileSystem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("path \"" + c.path + "\"");
    entry_ref ref;
    // Starts as something other than kNone, so the successful rows prove that success writes the
    // reason.
    path_refusal why = path_refusal::kFileSystem;
    EXPECT_EQ(get_ref_for_path(c.path.c_str(), &ref, &why), c.status);
    EXPECT_EQ(why, c.why);
  }
}

// A path directly below the root has the root as its folder.
TEST(RefForPathTest, EntryBelowTheRoot) {
  entry_ref ref;
  // The only slash is at index 0, so the parent is taken as "/" rather than as the empty text
  // before it.
  ASSERT_EQ(get_ref_for_path("/tmp", &ref), B_OK);
  EXPECT_STREQ(ref.directory_path(), "/");
  EXPECT_STREQ(ref.name, "tmp");
  BEntry entry(&ref);
  EXPECT_TRUE(entry.IsDirectory());
}
