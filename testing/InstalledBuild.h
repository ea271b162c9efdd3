// This build installed the way a user installs it from
// source (`cmake --install BUILD --prefix PREFIX`), into a test's folder.
#pragma once

#include <string>

namespace qdtest {

// Installs into `prefix`; on failure returns false with cmake's output in
// `log`.
bool InstallBuild(const std::string& prefix, std::string* log);

}  // namespace qdtest
