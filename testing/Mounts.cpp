/*
 * Gives tests bind mounts, new file systems and loop-backed ext4 images that stay out of the
 * machine's own mount table. Both mounting functions first enter a private mount namespace through
 * OwnNamespace and hand back the reason as text when a step fails, so an empty string means
 * mounted. UnmountBeneath works from the kernel's mount table instead of a record kept here, so it
 * also finds mounts that other code made.
 */
#include "Mounts.h"

#include "ChildProcess.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace qdtest {

namespace {

// Moves the process into a mount namespace of its own, once; only the
// calling thread (the test's) moves into it. Empty, or why not.
std::string OwnNamespace() {
  // The static keeps the first outcome as an errno value, so a refusal is reported again on later
  // calls without another attempt.
  static const int unshared = [] {
    if (::unshare(CLONE_NEWNS) != 0) return errno;
    // A new namespace starts as a copy whose mounts may still propagate to their peers; making the
    // whole tree private stops mounts made here from showing outside.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
               ? 0
               : errno;
  }();
  if (unshared == 0) return {};
  return std::string("no mount namespace of our own: ") +
         std::strerror(unshared);
}

// Attaches `image` to a free loop device that lets go of it once nobody
// holds it open or mounted: its path, with `loop` holding it open (a
// closed one would be let go at once), or empty with `why` set.
std::string AttachLoop(const std::string& image, int* loop, std::string* why) {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) {
    *why = std::string("no loop devices here: ") + std::strerror(errno);
    return {};
  }
  const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
  ::close(control);
  if (number < 0) {
    *why = std::string("no free loop device: ") + std::strerror(errno);
    return {};
  }
  const std::string device = "/dev/loop" + std::to_string(number);
  const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
  *loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
  struct loop_config config {};
  config.fd = static_cast<uint32_t>(backing);
  // With autoclear the device detaches the image at its last close, so nobody has to detach it by
  // hand.
  config.info.lo_flags = LO_FLAGS_AUTOCLEAR;
  const bool attached = backing >= 0 && *loop >= 0 &&
                        ::ioctl(*loop, LOOP_CONFIGURE, &config) == 0;
  if (!attached) {
    *why = "cannot attach " + device + ": " + std::strerror(errno);
    if (*loop >= 0) ::close(*loop);
    *loop = -1;
  }
  // Once configured, the loop device holds its own reference to the image, so this descriptor is
  // not needed on either path.
  if (backing >= 0) ::close(backing);
  return attached ? device : std::string();
}

}  // namespace

std::string MountNewExt4(const std::string& image, const std::string& target,
                         const std::vector<std::string>& mkfsOptions,
                         int megabytes) {
  if (::geteuid() != 0) return "needs root to attach a loop device";
  if (std::string why = OwnNamespace(); !why.empty()) return why;
  // O_EXCL makes an image that already exists a failure, so no file is overwritten.
  const int file = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // Widening to off_t before the shift keeps sizes from 2048 megabytes up from overflowing an int;
  // 16 becomes 16777216 bytes.
  const bool sized = file >= 0 && ::ftruncate(file, off_t{megabytes} << 20) == 0;
  if (file >= 0) ::close(file);
  if (!sized) return "cannot make " + image + ": " + std::strerror(errno);
  std::vector<std::string> argv = {"/usr/sbin/mkfs.ext4", "-q", "-F"};
  argv.insert(argv.end(), mkfsOptions.begin(), mkfsOptions.end());
  argv.push_back(image);
  if (::access(argv[0].c_str(), X_OK) != 0) return "no mkfs.ext4 here";
  if (ChildResult made = RunChild(argv); made.status != 0)
    return "mkfs.ext4 failed: " + made.err;
  std::string why;
  int loop = -1;
  const std::string device = AttachLoop(image, &loop, &why);
  if (device.empty()) return why;
  if (::mount(device.c_str(), target.c_str(), "ext4", 0, nullptr) != 0)
    why = "mounting " + device + " is not allowed here: " + std::strerror(errno);
  ::close(loop);
  // By now either the mount holds the device, or nothing does and autoclear has let the image go.
  return why;
}

std::string Mount(const std::string& source, const std::string& target,
                  const char* type) {
  if (std::string why = OwnNamespace(); !why.empty()) return why;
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
    // The added slash leaves out root itself and siblings: for /t/a it takes /t/a/b but not /t/ab.
    if (point.rfind(root + "/", 0) == 0) points.push_back(point);
  }
  // Sorting in descending order puts /t/a/b before /t/a, since a longer path sorts after its own
  // prefix.
  std::sort(points.rbegin(), points.rend());
  for (const std::string& point : points) ::umount2(point.c_str(), MNT_DETACH);
}

}  // namespace qdtest
