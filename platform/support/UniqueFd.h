// UniqueFd: owns one file descriptor and closes it with its scope, until
// the descriptor is handed on with Release().
#pragma once

#include <unistd.h>

namespace BPrivate {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fFd(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fFd(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  int Get() const { return fFd; }
  bool IsValid() const { return fFd >= 0; }

  // Gives up ownership; the caller closes what it gets.
  int Release() {
    int fd = fFd;
    fFd = -1;
    return fd;
  }

  // Closes the owned descriptor (if any) and takes `fd`. close() is not
  // retried on EINTR: on Linux the descriptor is gone either way.
  void Reset(int fd = -1) {
    if (fFd >= 0) ::close(fFd);
    fFd = fd;
  }

 private:
  int fFd = -1;
};

}  // namespace BPrivate
