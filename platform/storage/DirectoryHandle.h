// DirectoryHandle: one open folder, shared by the BDirectory that reads
// it and by every BEntry it yields (and kept alive by the last of them).
//
// It owns a single descriptor, read with getdents64, so a walk holds one
// descriptor per open level and no entry holds one of its own. Of each
// read it keeps only the names not yet given out, packed, and only while
// there are any: a level that recursion has left open holds its
// remaining names and nothing more (a libc DIR stream keeps 32 KiB per
// level, which a deep walk multiplies by its depth). Entries
// use the descriptor only for *at calls, which any thread may make at
// once; the reading (Next, Rewind) belongs to one thread at a time, the
// one that uses the BDirectory.
#pragma once

#include "storage/FolderRelease.h"
#include "support/UniqueFd.h"

#include <StorageDefs.h>
#include <SupportDefs.h>

#include <dirent.h>

#include <cstddef>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

struct entry_ref;

namespace BPrivate {

class DirectoryHandle {
 public:
  // Takes a descriptor opened with O_DIRECTORY. `knownPath` is where it
  // was opened, when that was by path.
  explicit DirectoryHandle(UniqueFd fd, std::string knownPath = {});
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  ~DirectoryHandle();

  // Opens `path` as a folder, following links as any path name does.
  static status_t OpenPath(const char* path,
                           std::shared_ptr<DirectoryHandle>* handle);
  // Opens the folder `name` inside `parent` without following a link:
  // a folder swapped for a symbolic link is refused, never entered. Nor
  // does it lead into another mount: a folder that is the root of one
  // is refused with B_CROSS_DEVICE_LINK (errno is then no call's: only
  // the kit refused), whatever is mounted there, a bind mount of the same
  // file system included. openat itself never fails with EXDEV.
  static status_t OpenAt(const DirectoryHandle& parent, const char* name,
                         std::shared_ptr<DirectoryHandle>* handle);
  // Opens the folder a ref's entry lives in: the folder the ref holds,
  // wherever it stands now; for a ref that holds none, the ref's
  // directory path, accepted only when the folder there is still the
  // ref's device and node (B_ENTRY_NOT_FOUND otherwise).
  static status_t OpenRefParent(const entry_ref& ref,
                                std::shared_ptr<DirectoryHandle>* handle);

  int Fd() const { return fFd.Get(); }

  // The next entry other than . and ..; B_ENTRY_NOT_FOUND at the end.
  // Entries already given may be removed meanwhile: the reading keeps its
  // place (getdents goes on from the descriptor's offset whatever was
  // unlinked). Fills `name` (B_FILE_NAME_LENGTH bytes) and `type` (a
  // dirent d_type, DT_UNKNOWN when the file system gives none). On a
  // failure other than the end, errno says what failed.
  status_t Next(char* name, uint8* type);
  status_t Rewind();

  // The folder's device and node.
  status_t GetNode(dev_t* device, ino_t* node) const;

  // Removes the file `name` in this folder, as unlinkat(Fd(), name, 0)
  // does (true, or false with errno set). Where freeing a file's blocks
  // waits for the disk, that freeing is left to a helper (FolderRelease),
  // but for the rest of a folder whose first files were all empty.
  bool UnlinkFile(const char* name);
  // Where the folder stands now, as far as can be told; empty when that
  // is not known (also when the folder has been removed).
  std::string CurrentPath() const;

 private:
  void DropBuffer();
  // Reads the next names into fBuffer; B_ENTRY_NOT_FOUND at the end.
  status_t Fill();

  // What one getdents64 call may fill: a couple of hundred short names,
  // so a wide folder costs few calls (a wide walk is as fast with this as
  // with 32 KiB). Scratch space on the reading thread's stack, for the
  // length of one read.
  static constexpr size_t kReadSize = 8192;

  struct Facts {
    ReleasedFrom itself;  // this folder's device and node
    bool freeingWaits = false;  // FreeingWaitsForDisk of its device
  };
  // Read once: from the open's own check for a folder opened in another,
  // else with one fstat the first time they are needed.
  const Facts& Look() const;
  void Know(dev_t device, ino_t node) const;

  mutable std::once_flag fLooked;
  mutable Facts fFacts;
  // Files in a row UnlinkFile found nothing to free aside for, and after
  // how many it stops looking in this folder.
  static constexpr uint8 kEmptyBeforeNoLook = 16;
  std::atomic<uint8> fEmptyInARow{0};

  UniqueFd fFd;  // handed to ReleaseFolder when the handle goes
  ReleasedFrom fOpenedIn;  // the parent, for a folder opened in one
  const std::string fKnownPath;
  std::unique_ptr<std::byte[]> fBuffer;  // only while it holds names
  size_t fFilled = 0;                    // bytes of packed names
  size_t fNextRecord = 0;                // where the next one starts
};

}  // namespace BPrivate
