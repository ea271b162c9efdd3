// BDirectory: a folder opened for iteration.
//
// It is opened with O_NOFOLLOW | O_DIRECTORY relative to its parent's
// descriptor, so a folder swapped for a symbolic link is never entered.
// GetNextEntry never yields . or .., and goes on correctly while the
// entries it already gave are being removed.
#pragma once

#include <Entry.h>
#include <SupportDefs.h>

#include <memory>

class BDirectory {
 public:
  BDirectory();
  explicit BDirectory(const BEntry* entry);
  explicit BDirectory(const entry_ref* ref);
  explicit BDirectory(const char* path);
  BDirectory(const BDirectory&) = delete;
  BDirectory& operator=(const BDirectory&) = delete;
  ~BDirectory();

  status_t SetTo(const BEntry* entry);
  status_t SetTo(const entry_ref* ref);
  status_t SetTo(const char* path);
  void Unset();
  status_t InitCheck() const { return fStatus; }

  // B_OK with `entry` set to the next entry; B_ENTRY_NOT_FOUND at the
  // end; the open's error at once when the folder could not be opened.
  // Only traverse == false is supported.
  status_t GetNextEntry(BEntry* entry, bool traverse = false);
  status_t Rewind();

 private:
  std::shared_ptr<BPrivate::DirectoryHandle> fHandle;
  status_t fStatus = B_NO_INIT;
};
