#include "support/ErrnoStatus.h"

#include <cerrno>

namespace BPrivate {

status_t status_for_errno(int error) {
  switch (error) {
    case ENOENT: return B_ENTRY_NOT_FOUND;
    case EACCES: return B_PERMISSION_DENIED;
    case EPERM: return B_NOT_ALLOWED;
    case EEXIST: return B_FILE_EXISTS;
    case ENOTDIR: return B_NOT_A_DIRECTORY;
    case EISDIR: return B_IS_A_DIRECTORY;
    case ENOTEMPTY: return B_DIRECTORY_NOT_EMPTY;
    case ENOSPC: return B_DEVICE_FULL;
    case ENOMEM: return B_NO_MEMORY;
    case EBUSY: return B_BUSY;
    case ELOOP: return B_LINK_LIMIT;
    case ENAMETOOLONG: return B_NAME_TOO_LONG;
    case EMFILE:
    case ENFILE: return B_NO_MORE_FDS;
    case EROFS: return B_READ_ONLY_DEVICE;
    case EXDEV: return B_CROSS_DEVICE_LINK;
    case EINVAL: return B_BAD_VALUE;
    case EIO: return B_IO_ERROR;
    default: return B_ERROR;
  }
}

status_t status_for_last_errno() { return status_for_errno(errno); }

}  // namespace BPrivate
