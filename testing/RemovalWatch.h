// An inotify watch on every folder inside a folder, to wait for the first
// entry a removal walk takes from any of them: the moment a test holds
// or interrupts a run that has begun removing.
#pragma once

#include "Wait.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace qdtest {

class RemovalWatch {
 public:
  RemovalWatch() : fFd(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {}
  ~RemovalWatch() { ::close(fFd); }
  RemovalWatch(const RemovalWatch&) = delete;
  RemovalWatch& operator=(const RemovalWatch&) = delete;

  void Watch(const std::string& folder) {
    for (const auto& each : std::filesystem::directory_iterator(folder)) {
      if (!each.is_directory()) continue;
      EXPECT_GE(::inotify_add_watch(fFd, each.path().c_str(), IN_DELETE), 0);
    }
  }
  // Whether an entry of a watched folder was removed, within the bound.
  bool FirstRemoval() const {
    return WaitUntil(
        [&] {
          alignas(inotify_event) char buffer[4096];
          return ::read(fFd, buffer, sizeof buffer) > 0;
        },
        "the first entry removed by the removal walk");
  }

 private:
  int fFd;
};

}  // namespace qdtest
