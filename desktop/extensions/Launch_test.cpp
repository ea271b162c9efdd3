// What the GTK modules hand to quelldrop: the selected URIs, escapes and
// hostile names included, become `PROGRAM -- PATH...` as an argument
// vector, and a URI that is not a local file runs nothing. A recording
// program stands in for quelldrop.
#include "Launch.h"

#include "TempTree.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qdtest::TempTree;

// A program that writes its arguments, each ended by a NUL, to
// PROGRAM.args, in one rename so the file is whole once it is there.
std::string RecordingProgram(const TempTree& tree) {
  std::string program = tree.Path("record");
  std::ofstream(program) << "#!/bin/sh\n"
                            "for a; do printf '%s\\0' \"$a\"; done >\"$0.tmp\"\n"
                            "mv \"$0.tmp\" \"$0.args\"\n";
  chmod(program.c_str(), 0755);
  return program;
}

std::vector<std::string> Recorded(const std::string& program) {
  std::ifstream in(program + ".args");
  std::vector<std::string> args;
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
  return args;
}

struct Uris {
  std::vector<char*> list;
  ~Uris() {
    for (char* uri : list) g_free(uri);
  }
  char** Terminated() {
    list.push_back(nullptr);
    return list.data();
  }
};

TEST(LaunchTest, RunsTheProgramOnThePathsAfterTwoDashes) {
  TempTree tree;
  std::string program = RecordingProgram(tree);
  const std::vector<std::string> names = {"-rf", "a b", "it's \"q\".txt",
                                          "$HOME and `x`", "ünï ✓"};
  Uris uris;
  for (const std::string& name : names)
    uris.list.push_back(g_filename_to_uri(tree.Path(name).c_str(), nullptr, nullptr));
  ASSERT_TRUE(qd_launch_program(program.c_str(), uris.Terminated()));
  ASSERT_TRUE(qdtest::WaitUntil(
      [&] { return access((program + ".args").c_str(), F_OK) == 0; },
      "the recording program's arguments"));
  std::vector<std::string> expected = {"--"};
  for (const std::string& name : names) expected.push_back(tree.Path(name));
  EXPECT_EQ(Recorded(program), expected);
}

TEST(LaunchTest, AUriThatIsNoLocalFileRunsNothing) {
  TempTree tree;
  std::string program = RecordingProgram(tree);
  Uris uris;
  uris.list.push_back(g_filename_to_uri(tree.Path("a").c_str(), nullptr, nullptr));
  uris.list.push_back(g_strdup("trash:///b"));
  EXPECT_FALSE(qd_launch_program(program.c_str(), uris.Terminated()));
  // Refused before anything was started: there is nothing to wait for.
  EXPECT_NE(access((program + ".args").c_str(), F_OK), 0);
}

// The modules' file infos, as plain entries the accessors read.
struct FakeInfo {
  const char* uri;
  gboolean folder;
};
char* UriOf(gpointer file) { return g_strdup(static_cast<FakeInfo*>(file)->uri); }
gboolean IsFolder(gpointer file) { return static_cast<FakeInfo*>(file)->folder; }

TEST(LaunchTest, OfferedUrisAreTheSelectionsOwnOrNone) {
  FakeInfo folder{"file:///home/ana/old", TRUE};
  FakeInfo file{"file:///home/ana/a.txt", FALSE};
  FakeInfo trashed{"trash:///b", FALSE};
  GList* lone = g_list_append(nullptr, &folder);
  char** uris = qd_offered_uris(lone, UriOf, IsFolder);
  ASSERT_NE(uris, nullptr);
  EXPECT_STREQ(uris[0], folder.uri);
  EXPECT_EQ(uris[1], nullptr);
  g_strfreev(uris);

  GList* mixed = g_list_append(g_list_append(nullptr, &file), &trashed);
  EXPECT_EQ(qd_offered_uris(mixed, UriOf, IsFolder), nullptr);
  EXPECT_EQ(qd_offered_uris(nullptr, UriOf, IsFolder), nullptr);
  g_list_free(lone);
  g_list_free(mixed);
}

}  // namespace
