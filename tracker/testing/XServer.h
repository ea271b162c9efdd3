// Test helper: a private Xvfb on a display number it picks itself
// (-displayfd), stopped with the helper.
#pragma once

#include <sys/types.h>

#include <string>

class XServer {
 public:
  XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  ~XServer();

  bool Running() const { return fPid > 0 && !fName.empty(); }
  // ":N", for DISPLAY.
  const std::string& Name() const { return fName; }

 private:
  pid_t fPid = -1;
  std::string fName;
};
