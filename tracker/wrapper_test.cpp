// ./quelldrop reached through symbolic links: it must find its own tree
// (tools/, build/) beside the script, not beside the link. The tree here
// is a copy of the script with a stand-in host that prints what it got.
#include "ChildProcess.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include <fstream>
#include <sstream>

namespace {

using qdtest::ChildResult;
using qdtest::RunChild;
using qdtest::TempTree;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(QuelldropWrapperTest, FindsItsTreeThroughLinks) {
  TempTree tree;
  tree.Folder("t");
  tree.Folder("t/build");
  tree.Folder("t/build/bin");
  tree.Folder("t/build/lib");
  tree.Folder("bin");
  tree.Folder("other");
  tree.File("t/quelldrop", ReadFile(QD_REPO_DIR "/quelldrop"));
  tree.File("t/build/bin/be-tracker", "#!/bin/sh\necho \"$@\"\n");
  tree.File("t/build/lib/Quelldrop");
  ASSERT_EQ(chmod(tree.Path("t/quelldrop").c_str(), 0755), 0);
  ASSERT_EQ(chmod(tree.Path("t/build/bin/be-tracker").c_str(), 0755), 0);
  tree.Link("other/q", "../t/quelldrop");

  struct Case {
    const char* name;
    const char* target;
  } cases[] = {
      {"absolute", nullptr},
      {"relative", "../t/quelldrop"},
      {"to-a-link", "../other/q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string link = std::string("bin/") + c.name;
    tree.Link(link, c.target != nullptr ? c.target : tree.Path("t/quelldrop"));
    // Run from elsewhere, and without the build folder the tests set.
    ChildResult r = RunChild({tree.Path(link), "x"}, {"QD_BUILD_DIR"},
                             tree.Path("other"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "--tool=quelldrop --tool-command=" + tree.Path("t/quelldrop") + " " +
                         tree.Path("t/build/lib/Quelldrop") + " x\n")
        << r.err;
  }

  // Named as ./quelldrop in its own folder: the paths it passes on (and
  // shows while building) hold no "/./".
  ChildResult own = RunChild({"./quelldrop", "x"}, {"QD_BUILD_DIR"}, tree.Path("t"));
  EXPECT_EQ(own.out, "--tool=quelldrop --tool-command=" + tree.Path("t/quelldrop") + " " +
                         tree.Path("t/build/lib/Quelldrop") + " x\n")
      << own.err;

  // Run by its own name, not through a link: the tree is the folder it
  // was named in, however that was written.
  ChildResult r = RunChild({"../t/quelldrop", "x"}, {"QD_BUILD_DIR"},
                           tree.Path("other"));
  EXPECT_EQ(r.status, 0) << r.err;
  std::istringstream words(r.out);
  std::string tool, command, addOn, rest;
  words >> tool >> command >> addOn >> rest;
  EXPECT_EQ(tool, "--tool=quelldrop") << r.out;
  EXPECT_EQ(command.rfind("--tool-command=/", 0), 0u) << r.out;
  EXPECT_EQ(addOn.front(), '/') << r.out;
  char* resolved = realpath(addOn.c_str(), nullptr);
  EXPECT_EQ(resolved != nullptr ? std::string(resolved) : std::string(),
            tree.Path("t/build/lib/Quelldrop"))
      << r.out;
  free(resolved);
  EXPECT_EQ(rest, "x") << r.out;
}

}  // namespace
