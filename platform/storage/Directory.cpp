// BDirectory: iteration over one open folder. The folder's handle is
// shared with every entry it yields, so an entry costs no descriptor.
// A BDirectory is used by one thread at a time.
#include <Directory.h>

#include "storage/DirectoryHandle.h"

#include <cstring>

BDirectory::BDirectory() = default;
BDirectory::BDirectory(const BEntry* entry) { SetTo(entry); }
BDirectory::BDirectory(const entry_ref* ref) { SetTo(ref); }
BDirectory::BDirectory(const char* path) { SetTo(path); }
BDirectory::~BDirectory() = default;

status_t BDirectory::SetTo(const BEntry* entry) {
  Unset();
  if (!entry) return fStatus = B_BAD_VALUE;
  if (entry->InitCheck() != B_OK) return fStatus = entry->InitCheck();
  return fStatus = BPrivate::DirectoryHandle::OpenAt(*entry->fParent,
                                                     entry->fName, &fHandle);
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
  entry->Unset();
  if (traverse) return B_NOT_SUPPORTED;
  if (fStatus != B_OK) return fStatus;
  const struct dirent* found = nullptr;
  if (status_t status = fHandle->Next(&found); status != B_OK) return status;
  // d_name is at most NAME_MAX (255) bytes, which fName holds.
  entry->fParent = fHandle;
  std::strcpy(entry->fName, found->d_name);
  entry->fType = found->d_type;
  entry->fStatus = B_OK;
  return B_OK;
}

status_t BDirectory::Rewind() {
  if (fStatus != B_OK) return fStatus;
  return fHandle->Rewind();
}
