// Runs a program to its end with its output captured, and lays out
// argument vectors and environments for the other launchers here.
#pragma once

#include <string>
#include <vector>

namespace qdtest {

struct ChildResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

// `env` holds NAME=VALUE to set and NAME alone to unset, over the test's
// own environment.
ChildResult RunChild(const std::vector<std::string>& argv,
                     const std::vector<std::string>& env = {},
                     const std::string& cwd = "");

// Reads `fds` (closing each) until every one is at its end, appending to
// the matching `sinks`; whether that came within the tests' wait bound
// (at the bound it names `what` on stderr and stops reading).
bool ReadToEnd(std::vector<int> fds, std::vector<std::string*> sinks,
               const std::string& what);

// The test's environment with `changes` applied, as RunChild applies them.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::string>& changes);

// An argument vector and an environment laid out for execve; they point
// into the strings they were made from, which must outlive them.
struct ExecVectors {
  ExecVectors(const std::vector<std::string>& argv,
              const std::vector<std::string>& environment);
  std::vector<char*> args;
  std::vector<char*> envp;
};

}  // namespace qdtest
