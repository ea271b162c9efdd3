/*
 * Opens real files through BFile in a TempTree and checks which modes open, create, erase or
 * refuse, what InitCheck says, and what reads, writes and sizes then return. Files are prepared
 * with WriteFile or system calls and written results are read back with ReadFile or stat, so they
 * are not judged by BFile alone. Inner blocks end one BFile before the path is read back or opened
 * again.
 */
#include <File.h>

#include "KitEntries.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

using qdtest::Lexists;
using qdtest::ReadFile;
using qdtest::TempTree;
using qdtest::WriteFile;

TEST(FileTest, ReadOnlyOpensOnlyWhatExists) {
  TempTree tmp;
  BFile missing((tmp / "none").c_str(), B_READ_ONLY);
  EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
  EXPECT_FALSE(Lexists(tmp / "none"));
  char byte;
  // The failed open's status is kept, so a later Read returns it again.
  EXPECT_EQ(missing.Read(&byte, 1), B_ENTRY_NOT_FOUND);

  WriteFile(tmp / "some", "contents");
  // Mode 0 opens for reading only, as the refused Write below shows.
  BFile file((tmp / "some").c_str(), 0);
  ASSERT_EQ(file.InitCheck(), B_OK);
  EXPECT_EQ(file.Size(), 8);
  char buffer[32] = {};
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 8) << "short at the end";
  EXPECT_STREQ(buffer, "contents");
  EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
  EXPECT_LT(file.Write("x", 1), 0) << "opened read-only";
}

// 0x601: write-only, create, erase. It makes a missing file 0644 (less
// the umask) and empties an existing one.
TEST(FileTest, WriteCreateEraseMode) {
  TempTree tmp;
  const std::string path = tmp / "settings";
  const uint32 mode = B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE;
  ASSERT_EQ(mode, 0x601u);
  {
    BFile file(path.c_str(), mode);
    ASSERT_EQ(file.InitCheck(), B_OK);
    // One Write must take all 3,145,728 bytes; a short count fails the test.
    std::vector<char> big(3 << 20, 'b');
    EXPECT_EQ(file.Write(big.data(), big.size()),
              static_cast<ssize_t>(big.size()));
    EXPECT_EQ(file.Size(), static_cast<off_t>(big.size()));
  }
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // umask can be read only by setting it, so it is zeroed and put back at once. With a mask of 027
  // the file is 0640.
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~mask);
  {
    BFile again(path.c_str(), mode);
    ASSERT_EQ(again.InitCheck(), B_OK);
    EXPECT_EQ(again.Size(), 0) << "erased";
    EXPECT_EQ(again.Write("new", 3), 3);
  }
  EXPECT_EQ(ReadFile(path), "new");
}

TEST(FileTest, OtherModes) {
  TempTree tmp;
  const std::string path = tmp / "f";
  WriteFile(path, "abc");

  BFile exclusive(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
  EXPECT_EQ(exclusive.InitCheck(), B_FILE_EXISTS);
  {
    BFile append(path.c_str(), B_WRITE_ONLY | B_OPEN_AT_END);
    ASSERT_EQ(append.InitCheck(), B_OK);
    EXPECT_EQ(append.Write("def", 3), 3);
  }
  EXPECT_EQ(ReadFile(path), "abcdef");
  {
    BFile both(path.c_str(), B_READ_WRITE);
    ASSERT_EQ(both.InitCheck(), B_OK);
    // Reads and writes share one position: after the X it is 1, so 5 of the 6 bytes are left to
    // read.
    EXPECT_EQ(both.Write("X", 1), 1);
    char rest[8] = {};
    EXPECT_EQ(both.Read(rest, sizeof rest), 5);
    EXPECT_STREQ(rest, "bcdef");
  }
  // The path is a file that opens, so these two fail for their mode alone.
  EXPECT_EQ(BFile(path.c_str(), 0x0003).InitCheck(), B_BAD_VALUE);
  EXPECT_EQ(BFile(path.c_str(), 0x10000).InitCheck(), B_BAD_VALUE);
  EXPECT_EQ(BFile(tmp.Path().c_str(), B_WRITE_ONLY).InitCheck(),
            B_IS_A_DIRECTORY);
  EXPECT_EQ(BFile("", B_READ_ONLY).InitCheck(), B_BAD_VALUE);
  // The refused opens changed nothing; only the X took the place of the a.
  EXPECT_EQ(ReadFile(path), "Xbcdef");

  BFile unset;
  EXPECT_EQ(unset.InitCheck(), B_NO_INIT);
  EXPECT_EQ(unset.Size(), B_NO_INIT);
}

// Only regular files open. A FIFO without a writer once blocked a
// read-only open forever; a write-only one has no reader and fails too.
TEST(FileTest, OnlyRegularFilesOpenAndLinksToThemAreFollowed) {
  TempTree tmp;
  const std::string fifo = tmp / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(tmp / "plain", "text");
  ASSERT_EQ(::symlink("plain", (tmp / "link").c_str()), 0);
  ASSERT_EQ(::mkdir((tmp / "folder").c_str(), 0700), 0);

  struct Case {
    const char* what;
    std::string path;
    uint32 mode;
    bool opens;
  };
  // Linux opens a FIFO read-write without waiting for a peer, so that row fails only if the file
  // type is checked.
  const std::vector<Case> cases = {
      {"FIFO read-only", fifo, B_READ_ONLY, false},
      {"FIFO write-only", fifo, B_WRITE_ONLY, false},
      {"FIFO read-write", fifo, B_READ_WRITE, false},
      {"folder read-only", tmp / "folder", B_READ_ONLY, false},
      {"device", "/dev/null", B_READ_ONLY, false},
      {"regular file", tmp / "plain", B_READ_ONLY, true},
      {"link to a regular file", tmp / "link", B_READ_ONLY, true},
      {"link to a regular file, writing", tmp / "link", B_READ_WRITE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An open that waits for a FIFO's other end would hang the test here.
    BFile file(c.path.c_str(), c.mode);
    if (!c.opens) {
      EXPECT_NE(file.InitCheck(), B_OK);
      continue;
    }
    ASSERT_EQ(file.InitCheck(), B_OK);
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 4) ;
    EXPECT_STREQ(buffer, "text");
  }
  // The table asks only for some failure; these two pin down which.
  EXPECT_EQ(BFile((tmp / "folder").c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
  EXPECT_EQ(BFile(fifo.c_str(), B_READ_ONLY).InitCheck(), B_BAD_VALUE);
}
