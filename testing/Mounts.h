// Mounts made by tests, in a mount namespace of the test process's own
// (its children share it), so that no mount outlives the test process or
// shows outside it.
#pragma once

#include <string>
#include <vector>

namespace qdtest {

// Mounts on the existing `target`: a bind mount of the folder or file
// `source`, or with `type` a new file system of that type (`source` then
// names it). Empty on success, else why it could not be done, for a
// test to skip with where mounting is not allowed.
std::string Mount(const std::string& source, const std::string& target,
                  const char* type = nullptr);

// Mounts on the existing `target` a new ext4 file system, made in the
// file `image` (`megabytes` large) by mkfs.ext4 with `mkfsOptions`, through
// a loop device that goes with the mount. Empty on success, else why it
// could not be done (not root, no loop device, no mkfs.ext4), for a test
// to skip with.
std::string MountNewExt4(const std::string& image, const std::string& target,
                         const std::vector<std::string>& mkfsOptions,
                         int megabytes = 16);

// Unmounts whatever is mounted beneath `root`, deepest first, so that
// removing a scratch tree never reaches through a mount.
void UnmountBeneath(const std::string& root);

}  // namespace qdtest
