#include "support/ErrnoStatus.h"

#include <cerrno>

namespace BPrivate {
namespace {

struct ErrnoStatus {
  int error;
  status_t status;
};

// Read both ways; where two errno values share a status, the first is
// the one a status turns back into.
constexpr ErrnoStatus kMapping[] = {
    {ENOENT, B_ENTRY_NOT_FOUND},
    {EACCES, B_PERMISSION_DENIED},
    {EPERM, B_NOT_ALLOWED},
    {EEXIST, B_FILE_EXISTS},
    {ENOTDIR, B_NOT_A_DIRECTORY},
    {EISDIR, B_IS_A_DIRECTORY},
    {ENOTEMPTY, B_DIRECTORY_NOT_EMPTY},
    {ENOSPC, B_DEVICE_FULL},
    {ENOMEM, B_NO_MEMORY},
    {EBUSY, B_BUSY},
    {ELOOP, B_LINK_LIMIT},
    {ENAMETOOLONG, B_NAME_TOO_LONG},
    {EMFILE, B_NO_MORE_FDS},
    {ENFILE, B_NO_MORE_FDS},
    {EROFS, B_READ_ONLY_DEVICE},
    {EXDEV, B_CROSS_DEVICE_LINK},
    {EINVAL, B_BAD_VALUE},
    {EIO, B_IO_ERROR},
};

}  // namespace

status_t status_for_errno(int error) {
  for (const ErrnoStatus& known : kMapping)
    if (known.error == error) return known.status;
  return B_ERROR;
}

int errno_for_status(status_t status) {
  for (const ErrnoStatus& known : kMapping)
    if (known.status == status) return known.error;
  return 0;
}

status_t status_for_last_errno() { return status_for_errno(errno); }

}  // namespace BPrivate
