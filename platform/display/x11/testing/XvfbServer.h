// XvfbServer: a private X server for one test process, on a display
// number it picks itself (-displayfd), optionally with a reparenting
// window manager (twm). DISPLAY is set for the process and its children
// while it runs. Stopped and reaped by the destructor.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace BPrivate::testing {

class XvfbServer {
 public:
  // Null with a reason when Xvfb (or twm, when asked) cannot be started.
  static std::unique_ptr<XvfbServer> Start(bool withWindowManager,
                                           std::string* error);
  ~XvfbServer();

  const std::string& Name() const { return fName; }
  pid_t ServerPid() const { return fServer; }

 private:
  XvfbServer() = default;
  bool StartWindowManager(std::string* error);

  pid_t fServer = -1;
  pid_t fWindowManager = -1;
  std::string fName;
  std::string fConfigHome;
};

// Runs a program (found on PATH) with the process's environment and
// waits for it; its exit status, or -1 when it could not be run.
int RunProgram(const std::vector<std::string>& argv);

// True when `program` is on PATH.
bool HaveProgram(const std::string& program);

}  // namespace BPrivate::testing
