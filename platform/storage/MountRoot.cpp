#include "storage/MountRoot.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace BPrivate {
namespace {

bool Statx(int dir, const char* name, unsigned mask, struct statx* st) {
  const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT |
                    (*name == '\0' ? AT_EMPTY_PATH : 0);
  return ::statx(dir, name, flags, mask, st) == 0;
}

}  // namespace

bool IsMountRoot(int dir, const char* name, int parent, struct statx* seen) {
  struct statx st;
  if (seen) seen->stx_mask = 0;
  if (!Statx(dir, name, STATX_MNT_ID | STATX_INO, &st)) return false;
  if (seen) *seen = st;
  // Linux 5.8 and later mark a mount's root: one call answers.
  if (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
    return (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  // Before that, a mount id differing from the parent's; failing that,
  // another device (which misses a bind mount of the same one).
  struct statx above;
  if (!Statx(parent, "", STATX_MNT_ID, &above)) return false;
  if ((st.stx_mask & STATX_MNT_ID) && (above.stx_mask & STATX_MNT_ID))
    return st.stx_mnt_id != above.stx_mnt_id;
  return st.stx_dev_major != above.stx_dev_major ||
         st.stx_dev_minor != above.stx_dev_minor;
}

}  // namespace BPrivate
