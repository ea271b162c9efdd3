// BEntry: a shared directory handle plus a leaf name. Every call is an
// *at call on the directory's descriptor, never following a link, so
// the cost of an entry does not depend on how deep it lies.
#include <Entry.h>

#include "storage/DirectoryHandle.h"
#include "storage/FolderAnchor.h"
#include "storage/FolderRelease.h"
#include "storage/MountRoot.h"
#include "storage/NodeIdentity.h"
#include "storage/SettingsFiles.h"
#include "storage/StorageStop.h"
#include "storage/TellObserver.h"
#include "support/ErrnoStatus.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

// A leaf that names exactly one entry inside its folder.
bool is_plain_leaf(const char* name) {
  if (!name || !*name) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
    return false;
  return std::strchr(name, '/') == nullptr;
}

// Removes `name` from `dir`: tries the kind the listing gave first and
// retries as the other kind when the entry has changed since (a folder
// swapped for a link is unlinked as the link). Linux reports unlink of a
// folder as EISDIR, rmdir of a non-folder as ENOTDIR. No stat is made for
// an entry of known kind. False with errno set when it stays.
bool remove_by_kind(BPrivate::DirectoryHandle& dir, const char* name, uint8 type) {
  const bool folder = type == DT_DIR;
  if (folder ? ::unlinkat(dir.Fd(), name, AT_REMOVEDIR) == 0 : dir.UnlinkFile(name))
    return true;
  if (errno != (folder ? ENOTDIR : EISDIR)) return false;
  return folder ? dir.UnlinkFile(name)
                : ::unlinkat(dir.Fd(), name, AT_REMOVEDIR) == 0;
}

}  // namespace

BEntry::BEntry() = default;

BEntry::BEntry(const entry_ref* ref, bool traverse) { SetTo(ref, traverse); }

BEntry::BEntry(const BEntry& other) = default;
BEntry& BEntry::operator=(const BEntry& other) = default;
BEntry::~BEntry() = default;

status_t BEntry::SetTo(const entry_ref* ref, bool traverse) {
  Unset();
  if (traverse) return fStatus = B_NOT_SUPPORTED;
  if (!ref) return fStatus = B_BAD_VALUE;
  if (!is_plain_leaf(ref->name) ||
      std::strlen(ref->name) >= sizeof fName)
    return fStatus = B_BAD_VALUE;
  std::shared_ptr<BPrivate::DirectoryHandle> parent;
  if (status_t status = BPrivate::DirectoryHandle::OpenRefParent(*ref, &parent);
      status != B_OK) {
    // Not found: the entry's folder is gone, and the entry with it.
    if (status != B_ENTRY_NOT_FOUND)
      BPrivate::TellObserver({.kind = BPrivate::StorageEvent::Kind::kRefNotResolved,
                              .ref = ref,
                              .error = errno});
    return fStatus = status;
  }
  // The leaf is not looked at: an entry may name what does not exist.
  fParent = std::move(parent);
  std::strcpy(fName, ref->name);
  fType = DT_UNKNOWN;
  fPin = ref->fPin;
  return fStatus = B_OK;
}

void BEntry::Unset() {
  fParent.reset();
  fName[0] = '\0';
  fType = DT_UNKNOWN;
  fStatus = B_NO_INIT;
  fPin.reset();
}

bool BEntry::IsPinnedNode(const BPrivate::PinnedNode& seen) const {
  return !fPin || BPrivate::SameNode(*fPin, seen);
}

status_t BEntry::GetIdentity(BPrivate::PinnedNode* identity) const {
  if (fStatus != B_OK) return fStatus;
  if (!BPrivate::NodeIdentityAt(fParent->Fd(), fName, identity))
    return BPrivate::status_for_last_errno();
  return B_OK;
}

status_t entry_ref::pin_node() {
  BEntry entry(this);
  if (entry.InitCheck() != B_OK) return entry.InitCheck();
  BPrivate::PinnedNode pinned;
  if (!BPrivate::HoldNodeAt(entry.fParent->Fd(), entry.fName, &pinned))
    return BPrivate::status_for_last_errno();
  fPin = std::move(pinned);
  return B_OK;
}

bool entry_ref::pinned_node_was_moved() const {
  struct stat st;
  if (!fPin || !fPin->hold || ::fstat(fPin->hold->Fd(), &st) != 0 ||
      st.st_nlink == 0)
    return false;
  // A file's removal takes one of its names; another may stay behind.
  return S_ISDIR(st.st_mode) || st.st_nlink >= fPin->links;
}

bool BEntry::Exists() const {
  struct stat st;
  return GetStat(&st) == B_OK;
}

status_t BEntry::GetName(char* buffer) const {
  if (!buffer) return B_BAD_VALUE;
  if (fStatus != B_OK) {
    buffer[0] = '\0';  // a caller that ignores the status still has a string
    return fStatus;
  }
  std::strcpy(buffer, fName);
  return B_OK;
}

status_t BEntry::GetRef(entry_ref* ref) const {
  if (!ref) return B_BAD_VALUE;
  if (fStatus != B_OK) return fStatus;
  dev_t device;
  ino_t node;
  if (status_t status = fParent->GetNode(&device, &node); status != B_OK)
    return status;
  // A ref resolves through its folder's path: without one it never could.
  std::string path = fParent->CurrentPath();
  if (path.empty()) return B_ENTRY_NOT_FOUND;
  entry_ref made(device, node, fName);
  made.set_directory_path(path.c_str());
  BPrivate::FolderAnchor::Attach(&made, BPrivate::FolderAnchor::For(fParent->Fd()));
  *ref = made;
  return B_OK;
}

status_t BEntry::Remove() {
  if (fStatus != B_OK) return fStatus;
  using Kind = BPrivate::StorageEvent::Kind;
  using Cause = BPrivate::StorageEvent::Cause;
  const auto tell = [this](Kind kind, Cause cause = Cause::kSystem,
                           int error = 0) {
    BPrivate::TellObserver({.kind = kind,
                            .folder = fParent->Fd(),
                            .name = fName,
                            .cause = cause,
                            .error = error});
  };
  if (BPrivate::StorageStopped()) {
    tell(Kind::kNotRemoved, Cause::kStopped);
    return B_CANCELED;
  }
  // Before it is told, so that an observer sees what the removal meets.
  if (fType == DT_DIR || fType == DT_UNKNOWN)
    BPrivate::WaitForReleasesIn(fParent->Fd(), fName);
  tell(Kind::kRemoving);
  if (fPin) {
    // Checked just before the removal: what is put in the entry's place
    // between the two calls would still go, a window no call closes.
    BPrivate::PinnedNode seen;
    if (GetIdentity(&seen) != B_OK) return B_ENTRY_NOT_FOUND;
    if (!IsPinnedNode(seen)) {
      tell(Kind::kNotRemoved, Cause::kReplaced);
      return B_ENTRY_NOT_FOUND;
    }
  }
  if (remove_by_kind(*fParent, fName, fType)) {
    BPrivate::NoteRemovedIfSettings(fParent->Fd(), fName);
    tell(Kind::kRemoved);
    return B_OK;
  }
  const int error = errno;
  // What a mount covers cannot go (EBUSY): say why, in the walk's words.
  if (error == EBUSY && IsMountRoot())
    tell(Kind::kNotRemoved, Cause::kMountPoint);
  else
    tell(Kind::kNotRemoved, Cause::kSystem, error);
  return BPrivate::status_for_errno(error);
}

bool BEntry::IsMountRoot() const {
  return fStatus == B_OK &&
         BPrivate::IsMountRoot(fParent->Fd(), fName, fParent->Fd());
}

status_t BEntry::GetStat(struct stat* st) const {
  if (!st) return B_BAD_VALUE;
  if (fStatus != B_OK) return fStatus;
  if (::fstatat(fParent->Fd(), fName, st, AT_SYMLINK_NOFOLLOW) != 0)
    return BPrivate::status_for_last_errno();
  return B_OK;
}

bool BEntry::IsDirectory() const {
  if (fStatus != B_OK) return false;
  if (fType != DT_UNKNOWN) return fType == DT_DIR;
  if (!fPin) return BStatable::IsDirectory();
  BPrivate::PinnedNode seen;
  mode_t mode = 0;
  return BPrivate::NodeIdentityAt(fParent->Fd(), fName, &seen, &mode) &&
         S_ISDIR(mode) && IsPinnedNode(seen);
}
