// FileReplacement: a whole new version of a file, written beside it and
// put in its place in one rename once it is complete and on disk.
//
// Until Commit() the old file is untouched; a crash, a kill, a full disk
// or an abandoned replacement leaves it whole (at worst a stray hidden
// temporary beside it, which the next replacement of the same file
// removes at once: each writer holds a lock on its temporary, so one that
// can be locked has no writer any more). Two writers never interleave: each
// has a temporary of its own, and the last rename wins whole.
//
// A final symbolic link is kept: its target is resolved once and the file
// replaced in the target's folder, but only when the link and that folder
// belong to the effective user and nobody else may write the folder (so
// nobody else can point the write elsewhere). A file with more than one
// hard link is refused rather than split from its other names, and one
// that the user may not write is refused rather than swapped for a new
// writable one. One thread uses a replacement.
#pragma once

#include "support/UniqueFd.h"

#include <SupportDefs.h>

#include <sys/types.h>

#include <memory>
#include <string>

namespace BPrivate {

class FileReplacement {
 public:
  // Prepares the replacement of `path`. `create`: a missing file may be
  // made (B_ENTRY_NOT_FOUND otherwise), with the permission bits
  // `newMode` less the umask. `openFlags` are O_WRONLY or
  // O_RDWR for the temporary. B_NOT_ALLOWED for a link or hard link the
  // rules above refuse, B_IS_A_DIRECTORY and B_BAD_VALUE for what is no
  // regular file, the access error for a file the user may not write.
  static status_t Begin(const char* path, bool create, mode_t newMode,
                        int openFlags,
                        std::unique_ptr<FileReplacement>* replacement);

  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Abandons what was not committed.
  ~FileReplacement();

  // The temporary's descriptor, for reading and writing the new version.
  int Fd() const { return fFile.Get(); }

  // Puts the new version in place: fsync, then rename over the old file.
  // A failure before the rename removes the temporary and leaves the old
  // file as it was. A crash soon after may still bring the old version
  // back, whole: the folder is left for the kernel to write.
  status_t Commit();
  // Removes the temporary; the old file stays as it was.
  void Abandon();

 private:
  FileReplacement(UniqueFd folder, std::string leaf);

  UniqueFd fFolder;
  std::string fLeaf;
  std::string fTemporary;
  UniqueFd fFile;
};

}  // namespace BPrivate
