/*
 * Runs cmake's install step as a child process and judges success by its exit status.
 */
#include "InstalledBuild.h"

#include "ChildProcess.h"

namespace qdtest {

bool InstallBuild(const std::string& prefix, std::string* log) {
  ChildResult r = RunChild(
      {QD_CMAKE_COMMAND, "--install", QD_INSTALL_BUILD_DIR, "--prefix", prefix});
  *log = r.out + r.err;
  return r.status == 0;
}

}  // namespace qdtest
