/*
 * Reads a node's identity with statx and compares two such readings. HoldNodeAt opens the node
 * first, then has NodeIdentityAt examine that descriptor through an empty name, so a rename in
 * between cannot mix two nodes. SameNode compares stored values alone and makes no system call.
 */
#include "storage/NodeIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <memory>

namespace BPrivate {

bool NodeIdentityAt(int folder, const char* name, PinnedNode* identity,
                    mode_t* mode) {
  struct statx st {};
  const int flags = AT_SYMLINK_NOFOLLOW | (name[0] == '\0' ? AT_EMPTY_PATH : 0);
  if (::statx(folder, name, flags, STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BTIME, &st) != 0)
    return false;
  identity->device = makedev(st.stx_dev_major, st.stx_dev_minor);
  identity->node = st.stx_ino;
  // statx tells in stx_mask which fields it filled; without a birth time the two time fields are
  // stored as zero.
  identity->hasBirth = (st.stx_mask & STATX_BTIME) != 0;
  identity->birthSeconds = identity->hasBirth ? st.stx_btime.tv_sec : 0;
  identity->birthNanoseconds = identity->hasBirth ? st.stx_btime.tv_nsec : 0;
  identity->links = st.stx_nlink;
  if (mode != nullptr) *mode = st.stx_mode;
  return true;
}

bool HoldNodeAt(int folder, const char* name, PinnedNode* pinned) {
  UniqueFd fd(::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.IsValid()) return false;
  // Filled locally, so a failure leaves *pinned as it was.
  PinnedNode identity;
  if (!NodeIdentityAt(fd.Get(), "", &identity)) return false;
  identity.hold = std::make_shared<const NodeHold>(std::move(fd));
  *pinned = std::move(identity);
  return true;
}

bool SameNode(const PinnedNode& pinned, const PinnedNode& seen) {
  if (pinned.device != seen.device || pinned.node != seen.node) return false;
  if (!pinned.hasBirth || !seen.hasBirth) return true;
  return pinned.birthSeconds == seen.birthSeconds &&
         pinned.birthNanoseconds == seen.birthNanoseconds;
}

}  // namespace BPrivate
