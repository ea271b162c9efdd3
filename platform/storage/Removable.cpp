// BEntry::CheckRemovable: whether an entry may be removed, told before a
// removal is asked for. Without it a selected folder whose own folder the
// user may not change would be emptied first and only then stay.
#include <Entry.h>

#include "storage/DirectoryHandle.h"
#include "support/ErrnoStatus.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

status_t BEntry::CheckRemovable(removal_block* why) const {
  removal_block unused;
  if (why == nullptr) why = &unused;
  *why = removal_block::kFileSystem;
  if (fStatus != B_OK) return fStatus;
  const int folder = fParent->Fd();
  // Removing a name writes its folder and needs to search it. The
  // effective ids decide, as they do for unlink; ACLs count here too.
  if (::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    const int error = errno;
    if (error == EROFS)
      *why = removal_block::kReadOnly;
    else if (error == EACCES || error == EPERM)
      *why = removal_block::kFolderLocked;
    return BPrivate::status_for_errno(error);
  }
  struct stat above;
  struct stat st;
  if (::fstat(folder, &above) != 0 ||
      ::fstatat(folder, fName, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return BPrivate::status_for_last_errno();
  // In a sticky folder only the entry's owner, the folder's, or one who
  // may act as any owner (root) removes it.
  const uid_t user = ::geteuid();
  if ((above.st_mode & S_ISVTX) && user != 0 && user != st.st_uid &&
      user != above.st_uid) {
    *why = removal_block::kSticky;
    return B_NOT_ALLOWED;
  }
  *why = removal_block::kNone;
  return B_OK;
}
