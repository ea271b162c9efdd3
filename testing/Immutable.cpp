#include "Immutable.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qdtest {

// The descriptor is held to the end, so the attribute is cleared on the
// same entry even if the test moved or renamed it.
Immutable::Immutable(const std::string& path, bool appendOnly)
    : fFd(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)) {
  if (fFd < 0 || ioctl(fFd, FS_IOC_GETFLAGS, &fFlags) != 0) return;
  int set = fFlags | (appendOnly ? FS_APPEND_FL : FS_IMMUTABLE_FL);
  fSet = ioctl(fFd, FS_IOC_SETFLAGS, &set) == 0;
}

Immutable::~Immutable() {
  if (fSet) ioctl(fFd, FS_IOC_SETFLAGS, &fFlags);
  if (fFd >= 0) close(fFd);
}

}  // namespace qdtest
