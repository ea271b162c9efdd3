// Sets the immutable attribute on an entry for its scope (what chattr +i
// does). Even root cannot unlink an immutable entry, write an immutable
// file or change an immutable folder, so tests that run as root can
// still meet refusals. Supported() is false where the file system or the
// container refuses the attribute; kImmutableUnsupported says why a test
// then skips.
#pragma once

#include <string>

namespace qdtest {

inline constexpr char kImmutableUnsupported[] =
    "the immutable attribute cannot be set here (it needs a file system "
    "that has it and CAP_LINUX_IMMUTABLE)";

class Immutable {
 public:
  // A symbolic link is never followed: on a link, nothing is set.
  // `appendOnly` sets the append-only attribute instead (chattr +a): a
  // folder then takes new entries but lets none go.
  explicit Immutable(const std::string& path, bool appendOnly = false);
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  ~Immutable();

  bool Supported() const { return fSet; }

 private:
  int fFd;
  int fFlags = 0;
  bool fSet = false;
};

}  // namespace qdtest
