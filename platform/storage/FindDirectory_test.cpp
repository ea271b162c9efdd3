/*
 * Calls find_directory with XDG_CONFIG_HOME and HOME set or unset through ScopedEnv, and compares
 * its status, the path it fills in and the folders it leaves on disk. The lookup remembers the
 * last folder it found for the whole process, so a second call in the same environment can end
 * differently from the first, and the order of calls within a test matters. The folders looked up
 * lie inside a TempTree.
 */
#include <FindDirectory.h>
#include <Path.h>

#include "KitEntries.h"
#include "TempTree.h"
#include "ScopedEnv.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using qdtest::Lexists;
using qdtest::ScopedEnv;
using qdtest::TempTree;
using qdtest::WriteFile;

TEST(FindDirectoryTest, WhereTheSettingsFolderIs) {
  TempTree tmp;
  // These exist beforehand, so the table tests which folder is chosen, not its making.
  ASSERT_EQ(::mkdir((tmp / "xdg").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((tmp / "home").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((tmp / "home/.config").c_str(), 0700), 0);
  // Named by XDG_CONFIG_HOME, it passes mkdirat as EEXIST and then fails the O_DIRECTORY open;
  // HOME is not tried instead.
  WriteFile(tmp / "plain");

  struct Case {
    const char* what;
    // nullopt stands for an unset variable, a different case from one set but empty.
    std::optional<std::string> xdg, home;
    status_t status;
    std::string path;
  } cases[] = {
      {"absolute XDG", tmp / "xdg", tmp / "home", B_OK, tmp / "xdg"},
      {"relative XDG is ignored", "xdg", tmp / "home", B_OK,
       tmp / "home/.config"},
      {"empty XDG is ignored", "", tmp / "home", B_OK, tmp / "home/.config"},
      {"no XDG", std::nullopt, tmp / "home", B_OK, tmp / "home/.config"},
      {"no XDG, no HOME", std::nullopt, std::nullopt, B_ENTRY_NOT_FOUND, ""},
      {"relative HOME", std::nullopt, "home", B_ENTRY_NOT_FOUND, ""},
      {"XDG is a file", tmp / "plain", tmp / "home", B_NOT_A_DIRECTORY, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    BPath path;
    EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path, false),
              c.status);
    if (c.status == B_OK) {
      EXPECT_EQ(path.Path(), c.path);
    }
  }
}

// A fresh account has no settings folder: the lookup makes it, mode 0700,
// asked to or not; of HOME/.config only .config, never a missing home.
TEST(FindDirectoryTest, MissingFolderIsMade) {
  TempTree tmp;
  ASSERT_EQ(::mkdir((tmp / "home").c_str(), 0755), 0);
  WriteFile(tmp / "plain");
  struct Case {
    const char* what;
    std::optional<std::string> xdg, home;
    bool createIt;
    status_t status;
    // Expected without trailing slashes: c/settings/ comes back as c/settings.
    std::string path;
    std::vector<std::string> made;  // each a folder of mode 0700
  } cases[] = {
      {"XDG and its parents", tmp / "a/b/settings", std::nullopt, false, B_OK,
       tmp / "a/b/settings", {tmp / "a", tmp / "a/b", tmp / "a/b/settings"}},
      {"asked to", tmp / "c/settings/", std::nullopt, true, B_OK,
       tmp / "c/settings", {tmp / "c", tmp / "c/settings"}},
      {"HOME/.config", std::nullopt, tmp / "home", false, B_OK,
       tmp / "home/.config", {tmp / "home/.config"}},
      {"a missing HOME stays missing", std::nullopt, tmp / "gone", true,
       B_ENTRY_NOT_FOUND, "", {}},
      {"beneath a file", tmp / "plain/settings", std::nullopt, false,
       B_NOT_A_DIRECTORY, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    BPath path;
    EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path, c.createIt),
              c.status);
    if (c.status != B_OK) continue;
    EXPECT_EQ(path.Path(), c.path);
    for (const std::string& made : c.made) {
      struct stat st;
      ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      // Holds for parents as well as the last folder, under a umask that leaves the owner's bits,
      // such as 022.
      EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    // The remembered folder is still there, so the walk runs again and accepts EEXIST for each
    // part.
    EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path, c.createIt),
              B_OK) << "an existing folder is fine";
  }
  // The base folder is opened before anything is made, so a missing home ends the lookup there.
  EXPECT_FALSE(Lexists(tmp / "gone"));
}

// Found, then removed while the process runs (its own removal of the
// folder, say): the lookup does not make it again. Another folder named
// by the environment later is made as usual.
TEST(FindDirectoryTest, FolderRemovedSinceItWasFoundIsNotMadeAgain) {
  TempTree tmp;
  BPath path;
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", tmp / "cfg");
    ASSERT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path), B_OK);
    ASSERT_EQ(::rmdir((tmp / "cfg").c_str()), 0);
    // The path equals the remembered one and stat says ENOENT, so even createIt true makes
    // nothing.
    EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path, true),
              B_ENTRY_NOT_FOUND);
    EXPECT_FALSE(Lexists(tmp / "cfg"));
  }
  ScopedEnv xdg("XDG_CONFIG_HOME", tmp / "other");
  // Only one path is remembered and this one differs from it, so the folder is made.
  EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path), B_OK);
  EXPECT_TRUE(Lexists(tmp / "other"));
}

TEST(FindDirectoryTest, BadArguments) {
  TempTree tmp;
  // A folder that exists, so the failures below come from the arguments.
  ScopedEnv xdg("XDG_CONFIG_HOME", tmp.Path());
  BPath path;
  // A non-null volume is refused without being looked into, so the address of an int will do.
  int notAVolume = 0;
  EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, &path, false,
                           reinterpret_cast<BVolume*>(&notAVolume)),
            B_BAD_VALUE);
  EXPECT_EQ(find_directory(static_cast<directory_which>(1), &path), B_BAD_VALUE);
  EXPECT_EQ(find_directory(B_COMMON_SETTINGS_DIRECTORY, nullptr), B_BAD_VALUE);
}
