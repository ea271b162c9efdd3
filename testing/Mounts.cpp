/*
 * Gives the calling thread its own mount namespace at the first mount, then mounts there,
 * returning failures as text. UnmountBeneath finds its targets in the kernel's mount table.
 */
#include "Mounts.h"

#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace qdtest {

std::string Mount(const std::string& source, const std::string& target,
                  const char* type) {
  // Once per process; only the calling thread (the test's) moves into it.
  static const int unshared = [] {
    if (::unshare(CLONE_NEWNS) != 0) return errno;
    // The new namespace copies the old mounts, and shared ones would still pass changes back;
    // making them all private stops that.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
               ? 0
               : errno;
  }();
  if (unshared != 0)
    return std::string("no mount namespace of our own: ") +
           std::strerror(unshared);
  if (::mount(source.c_str(), target.c_str(), type,
              type != nullptr ? 0 : MS_BIND, nullptr) != 0)
    return std::string("mounting is not allowed here: ") + std::strerror(errno);
  return {};
}

void UnmountBeneath(const std::string& root) {
  std::ifstream table("/proc/self/mountinfo");
  std::vector<std::string> points;
  for (std::string line; std::getline(table, line);) {
    // Fields: id, parent id, device, root, mount point, ...
    std::istringstream fields(line);
    std::string id, parent, device, base, point;
    fields >> id >> parent >> device >> base >> point;
    // The added slash keeps out the root itself and its siblings: for /tmp/a, /tmp/a/b matches and
    // /tmp/ab does not.
    if (point.rfind(root + "/", 0) == 0) points.push_back(point);
  }
  // Descending order puts /a/b/c before /a/b, since a path sorts after its own prefix.
  std::sort(points.rbegin(), points.rend());
  for (const std::string& point : points) ::umount2(point.c_str(), MNT_DETACH);
}

}  // namespace qdtest
