// A private X server for one test process, on a display number it picks
// itself (-displayfd), optionally with a reparenting window manager
// (twm). While it runs, DISPLAY names it for the process and its
// children, and XDG_CONFIG_HOME points at a scratch folder so that the
// helpers it starts never touch the user's settings.
//
// A helper that exits while starting is reported at once with its own
// error output; nothing waits for a program that is already gone.
// Stopped and reaped by the destructor. Test thread only.
#pragma once

#include "TempTree.h"

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace qdtest {

class XvfbServer {
 public:
  // Null with the reason when Xvfb (or twm, when asked) cannot start.
  static std::unique_ptr<XvfbServer> Start(bool withWindowManager,
                                           std::string* error);
  ~XvfbServer();

  // ":N", for DISPLAY.
  const std::string& Name() const { return fName; }
  pid_t ServerPid() const { return fServer; }

 private:
  XvfbServer() = default;
  bool StartServer(std::string* error);
  bool StartWindowManager(std::string* error);

  TempTree fScratch;  // the helpers' settings and their error output
  pid_t fServer = -1;
  pid_t fWindowManager = -1;
  std::string fName;
};

// Runs a program (found on PATH) with the process's environment, its
// output on /dev/null, and waits for it; its exit status, or -1 when it
// could not be run.
int RunProgram(const std::vector<std::string>& argv);

// True when `program` is an executable file in a PATH entry.
bool HaveProgram(const std::string& program);

}  // namespace qdtest
