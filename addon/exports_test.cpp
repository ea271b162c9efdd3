// The built add-on is one file named Quelldrop whose dynamic symbol
// table exports process_refs alone, unmangled.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using qdtest::ChildResult;
using qdtest::RunChild;

TEST(AddOnFile, ExportsProcessRefsAlone) {
  std::string file = QD_ADDON_FILE;
  EXPECT_EQ(file.substr(file.rfind('/') + 1), "Quelldrop");
  ChildResult nm = RunChild({"/usr/bin/nm", "-D", "--defined-only", file});
  ASSERT_EQ(nm.status, 0) << nm.err;
  std::vector<std::string> names;
  std::istringstream lines(nm.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    if (!name.empty()) names.push_back(name);
  }
  EXPECT_EQ(names, std::vector<std::string>{"process_refs"}) << nm.out;
}

}  // namespace
