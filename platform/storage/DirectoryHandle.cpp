#include "storage/DirectoryHandle.h"

#include "support/ErrnoStatus.h"

#include <Entry.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace BPrivate {

DirectoryHandle::DirectoryHandle(UniqueFd fd, std::string knownPath)
    : fFd(fd.Release()), fKnownPath(std::move(knownPath)) {}

DirectoryHandle::~DirectoryHandle() {
  if (fStream)
    ::closedir(fStream);
  else if (fFd >= 0)
    ::close(fFd);
}

status_t DirectoryHandle::OpenPath(const char* path,
                                   std::shared_ptr<DirectoryHandle>* handle) {
  if (!path || !*path || !handle) return B_BAD_VALUE;
  UniqueFd fd(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsValid()) return status_for_last_errno();
  // Only an absolute path still names the place once the cwd changes.
  *handle = std::make_shared<DirectoryHandle>(
      std::move(fd), path[0] == '/' ? path : std::string());
  return B_OK;
}

status_t DirectoryHandle::OpenAt(const DirectoryHandle& parent,
                                 const char* name,
                                 std::shared_ptr<DirectoryHandle>* handle) {
  if (!name || !*name || !handle) return B_BAD_VALUE;
  UniqueFd fd(::openat(parent.Fd(), name,
                       O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsValid()) {
    // O_NOFOLLOW on a final link gives ELOOP, with O_DIRECTORY ENOTDIR:
    // either way the entry is not a folder we may enter.
    return errno == ELOOP ? B_NOT_A_DIRECTORY : status_for_last_errno();
  }
  *handle = std::make_shared<DirectoryHandle>(std::move(fd));
  return B_OK;
}

status_t DirectoryHandle::OpenRefParent(
    const entry_ref& ref, std::shared_ptr<DirectoryHandle>* handle) {
  const char* path = ref.directory_path();
  if (!path || !*path) return B_ENTRY_NOT_FOUND;
  UniqueFd fd(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsValid())
    return errno == ENOTDIR ? B_ENTRY_NOT_FOUND : status_for_last_errno();
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) return status_for_last_errno();
  // Another folder now standing at the old place is not the ref's.
  if (st.st_dev != ref.device || st.st_ino != ref.directory)
    return B_ENTRY_NOT_FOUND;
  *handle = std::make_shared<DirectoryHandle>(std::move(fd), path);
  return B_OK;
}

status_t DirectoryHandle::OpenStream() {
  if (fStream) return B_OK;
  // fdopendir adopts the descriptor: the stream reads through fFd itself,
  // so the folder still costs one descriptor.
  fStream = ::fdopendir(fFd);
  return fStream ? B_OK : status_for_last_errno();
}

status_t DirectoryHandle::Next(const struct dirent** entry) {
  if (status_t status = OpenStream(); status != B_OK) return status;
  for (;;) {
    errno = 0;
    const struct dirent* found = ::readdir(fStream);
    if (!found) return errno != 0 ? status_for_last_errno() : B_ENTRY_NOT_FOUND;
    const char* name = found->d_name;
    if (name[0] == '.' &&
        (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
      continue;
    *entry = found;
    return B_OK;
  }
}

status_t DirectoryHandle::Rewind() {
  if (status_t status = OpenStream(); status != B_OK) return status;
  ::rewinddir(fStream);
  return B_OK;
}

status_t DirectoryHandle::GetNode(dev_t* device, ino_t* node) const {
  struct stat st;
  if (::fstat(fFd, &st) != 0) return status_for_last_errno();
  *device = st.st_dev;
  *node = st.st_ino;
  return B_OK;
}

std::string DirectoryHandle::CurrentPath() const {
  struct stat st;
  if (::fstat(fFd, &st) != 0 || st.st_nlink == 0) return {};
  // Linux names an open descriptor's place in /proc; that follows renames,
  // which a path remembered at open time would not. The kernel gives up
  // (ENAMETOOLONG) on places longer than a page.
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fFd);
  char buffer[8192];
  ssize_t length = ::readlink(link, buffer, sizeof buffer);
  if (length > 0 && static_cast<size_t>(length) < sizeof buffer &&
      buffer[0] == '/')
    return std::string(buffer, static_cast<size_t>(length));
  return fKnownPath;
}

}  // namespace BPrivate
