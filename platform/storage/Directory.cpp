// BDirectory: iteration over one open folder. The folder's handle is
// shared with every entry it yields, so an entry costs no descriptor.
// A BDirectory is used by one thread at a time.
#include <Directory.h>

#include "storage/DirectoryHandle.h"
#include "storage/NodeIdentity.h"
#include "storage/StorageStop.h"
#include "storage/TellObserver.h"

#include <cerrno>


BDirectory::BDirectory() = default;
BDirectory::BDirectory(const BEntry* entry) { SetTo(entry); }
BDirectory::BDirectory(const entry_ref* ref) { SetTo(ref); }
BDirectory::BDirectory(const char* path) { SetTo(path); }
BDirectory::~BDirectory() = default;

status_t BDirectory::SetTo(const BEntry* entry) {
  Unset();
  if (!entry) return fStatus = B_BAD_VALUE;
  if (entry->InitCheck() != B_OK) return fStatus = entry->InitCheck();
  fStatus = BPrivate::DirectoryHandle::OpenAt(*entry->fParent, entry->fName,
                                              &fHandle);
  using Cause = BPrivate::StorageEvent::Cause;
  // A failed open's errno, read before anything else can change it.
  const int error = errno;
  Cause cause = fStatus == B_CROSS_DEVICE_LINK ? Cause::kMountPoint
                                               : Cause::kSystem;
  // The folder opened is the one read, whatever is renamed later: for a
  // pinned entry it must be the pinned one.
  BPrivate::PinnedNode seen;
  if (fStatus == B_OK && entry->fPin &&
      (!BPrivate::NodeIdentityAt(fHandle->Fd(), "", &seen) ||
       !entry->IsPinnedNode(seen))) {
    fHandle.reset();
    fStatus = B_ENTRY_NOT_FOUND;
    cause = Cause::kReplaced;
  }
  // A folder that cannot be opened keeps what is inside it.
  if (fStatus != B_OK)
    BPrivate::TellObserver({.kind = BPrivate::StorageEvent::Kind::kNotOpened,
                            .folder = entry->fParent->Fd(),
                            .name = entry->fName,
                            .cause = cause,
                            .error = cause == Cause::kSystem ? error : 0});
  return fStatus;
}

status_t BDirectory::SetTo(const entry_ref* ref) {
  BEntry entry(ref);
  return SetTo(&entry);
}

status_t BDirectory::SetTo(const char* path) {
  Unset();
  return fStatus = BPrivate::DirectoryHandle::OpenPath(path, &fHandle);
}

void BDirectory::Unset() {
  fHandle.reset();
  fStatus = B_NO_INIT;
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse) {
  if (!entry) return B_BAD_VALUE;
  status_t status = traverse ? B_NOT_SUPPORTED : fStatus;
  // A stopped walk ends each folder's loop at once.
  if (status == B_OK && BPrivate::StorageStopped()) status = B_CANCELED;
  if (status == B_OK) {
    status = fHandle->Next(entry->fName, &entry->fType);
    if (status != B_OK && status != B_ENTRY_NOT_FOUND)
      BPrivate::TellObserver({.kind = BPrivate::StorageEvent::Kind::kNotRead,
                              .folder = fHandle->Fd(),
                              .error = errno});
  }
  if (status != B_OK) {
    entry->Unset();
    return status;
  }
  // The same child handle is set anew for every entry of a folder: keep
  // the parent it already shares rather than drop and take it again.
  if (entry->fParent != fHandle) entry->fParent = fHandle;
  entry->fStatus = B_OK;
  entry->fPin.reset();
  return B_OK;
}

status_t BDirectory::Rewind() {
  if (fStatus != B_OK) return fStatus;
  return fHandle->Rewind();
}
