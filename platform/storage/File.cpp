// BFile: one open descriptor of a regular file, closed with the object.
#include <File.h>

#include "storage/SettingsFiles.h"
#include "support/ErrnoStatus.h"
#include "support/ProgramName.h"
#include "support/SafeText.h"
#include "support/Translation.h"
#include "support/FileReplacement.h"
#include "support/Timeline.h"
#include "support/UniqueFd.h"
#include "support/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Of the four values these two bits can hold, the three access modes are accepted in SetTo and the
// remaining one falls to its default case as B_BAD_VALUE.
constexpr uint32 kAccessMask = 0x0003;
constexpr uint32 kKnownFlags = kAccessMask | B_CREATE_FILE | B_ERASE_FILE |
                               B_FAIL_IF_EXISTS | B_OPEN_AT_END;

}  // namespace

BFile::BFile() = default;

BFile::BFile(const char* path, uint32 openMode) { SetTo(path, openMode); }

// Unset commits a pending replacement, so destroying the object is what makes newly written
// contents appear under the path.
BFile::~BFile() { Unset(); }

// The object can be reused: Unset first finishes the previous file, committing its replacement if
// there is one, even when the new arguments are then refused.
status_t BFile::SetTo(const char* path, uint32 openMode) {
  Unset();
  if (!path || !*path || (openMode & ~kKnownFlags) != 0)
    return fStatus = B_BAD_VALUE;
  int flags = O_CLOEXEC;
  switch (openMode & kAccessMask) {
    case B_READ_ONLY: flags |= O_RDONLY; break;
    case B_WRITE_ONLY: flags |= O_WRONLY; break;
    case B_READ_WRITE: flags |= O_RDWR; break;
    default: return fStatus = B_BAD_VALUE;
  }
  const std::optional<BPrivate::SettingsFile> settings =
      BPrivate::SettingsFileAt(path);
  // This check has to come before Open, which may truncate or create the file. Readers skip it.
  if (settings && (flags & O_ACCMODE) != O_RDONLY) {
    if (status_t status = MayWriteSettings(*settings, path); status != B_OK)
      return fStatus = status;
  }
  status_t status = Open(path, openMode, flags);
  if (settings) BPrivate::NoteSettingsLeaf(settings->leaf);
  // A reader's failure may turn into B_OK here, while a missing file still reports
  // B_ENTRY_NOT_FOUND, so callers can tell the two apart.
  if (settings && status != B_OK && status != B_ENTRY_NOT_FOUND &&
      (flags & O_ACCMODE) == O_RDONLY)
    status = KeepUnreadable(*settings, path, status);
  return fStatus = status;
}

// Settings remembered as kept refuse every writer. Those remembered as removed can be written only
// while something stands at the path, so a write does not bring them back.
status_t BFile::MayWriteSettings(const BPrivate::SettingsFile& settings,
                                 const char* path) {
  switch (BPrivate::Remembered(settings)) {
    case BPrivate::SettingsMemory::kKept:
      return B_NOT_ALLOWED;
    case BPrivate::SettingsMemory::kRemoved: {
      struct stat st;
      // lstat sees the link itself, so a dangling link counts as present. Errors other than ENOENT
      // pass, leaving Open to report them.
      if (::lstat(path, &st) != 0 && errno == ENOENT) return B_ENTRY_NOT_FOUND;
      return B_OK;
    }
    case BPrivate::SettingsMemory::kUnknown:
      break;
  }
  return B_OK;
}

status_t BFile::KeepUnreadable(const BPrivate::SettingsFile& settings,
                               const char* path, status_t failure) {
  // Not there after all (a link to nothing counts): a missing file.
  BPrivate::UniqueFd held(::open(path, O_PATH | O_CLOEXEC));
  // O_PATH needs no read permission on the file itself, so an unreadable file can still be held.
  // If following the path fails for another reason, such as a loop of links, the link itself is
  // held instead.
  if (!held.IsValid()) {
    if (errno == ENOENT) return failure;
    held.Reset(::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!held.IsValid()) return failure;
  }
  // Remembering kKept makes MayWriteSettings refuse later writers and limits the message to the
  // first failure.
  if (BPrivate::Remembered(settings) != BPrivate::SettingsMemory::kKept) {
    BPrivate::Remember(settings, BPrivate::SettingsMemory::kKept);
    std::fprintf(stderr, "%s: %s\n",
                 BPrivate::Printable(BPrivate::ProgramName()).c_str(),
                 BPrivate::Formatted(
                     _("the settings file %s cannot be read (%s); it is left "
                       "as it is, and this run neither uses nor saves "
                       "settings"),
                     BPrivate::Printable(path),
                     std::strerror(BPrivate::errno_for_status(failure)))
                     .c_str());
  }
  // Open, but with nothing to read: what it holds stays unseen, and the
  // file stays as it is.
  fFd = held.Release();
  // fStatus becomes B_OK while Read keeps returning this failure, until Unset clears it.
  fReadError = failure;
  return B_OK;
}

status_t BFile::Open(const char* path, uint32 openMode, int flags) {
  // Only a writable erase goes through a replacement. With B_FAIL_IF_EXISTS or B_OPEN_AT_END, or
  // when read-only, the plain open below is used, with O_TRUNC acting on the file in place.
  if ((openMode & B_ERASE_FILE) && (flags & (O_WRONLY | O_RDWR)) &&
      !(openMode & (B_FAIL_IF_EXISTS | B_OPEN_AT_END))) {
    BPrivate::NoteLandmark("file replacement begun");
    if (status_t status = BPrivate::FileReplacement::Begin(
            path, (openMode & B_CREATE_FILE) != 0, 0644, flags & O_ACCMODE,
            &fReplacement);
        status != B_OK)
      return status;
    // The descriptor still belongs to fReplacement, which is why Unset does not close fFd in that
    // case.
    fFd = fReplacement->Fd();
    return B_OK;
  }
  if (openMode & B_CREATE_FILE) flags |= O_CREAT;
  if (openMode & B_ERASE_FILE) flags |= O_TRUNC;
  // O_EXCL is only defined together with O_CREAT, so this flag creates the file even without
  // B_CREATE_FILE.
  if (openMode & B_FAIL_IF_EXISTS) flags |= O_CREAT | O_EXCL;
  if (openMode & B_OPEN_AT_END) flags |= O_APPEND;
  // Opened without blocking, so a FIFO with nobody at the other end
  // cannot hang the caller; only a regular file is kept. Paths follow
  // links: only the kind of what is finally opened counts.
  BPrivate::UniqueFd fd;
  do {
    fd.Reset(::open(path, flags | O_NONBLOCK, 0644));
  } while (!fd.IsValid() && errno == EINTR);
  if (!fd.IsValid()) return BPrivate::status_for_last_errno();
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) return BPrivate::status_for_last_errno();
  if (S_ISDIR(st.st_mode)) return B_IS_A_DIRECTORY;
  if (!S_ISREG(st.st_mode)) return B_BAD_VALUE;
  // Only O_NONBLOCK is cleared; O_APPEND and the other status flags are written back as they were.
  int status = ::fcntl(fd.Get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.Get(), F_SETFL, status & ~O_NONBLOCK) != 0)
    return BPrivate::status_for_last_errno();
  // Ownership passes on only after the last check, so each earlier return closes the descriptor
  // through UniqueFd.
  fFd = fd.Release();
  return B_OK;
}

void BFile::Unset() {
  if (fReplacement) {
    // Nobody hears how a commit went: a failed one keeps the old file.
    if (fStatus == B_OK && !fWriteFailed) {
      BPrivate::NoteLandmark("file written");
      fReplacement->Commit();
      BPrivate::NoteLandmark("file replaced");
    }
    // This must follow the commit decision above, and the fields are reset last because that
    // decision reads fStatus and fWriteFailed.
    fReplacement.reset();
  } else if (fFd >= 0) {
    ::close(fFd);
  }
  fFd = -1;
  fWriteFailed = false;
  fReadError = B_OK;
  fStatus = B_NO_INIT;
}

// Short reads are joined until the buffer is full or the file ends: asking for 10 bytes of a
// 4-byte file gets 4, then 0, and returns 4. An error midway returns the status instead of the
// count so far.
ssize_t BFile::Read(void* buffer, size_t size) {
  if (fStatus != B_OK) return fStatus;
  if (fReadError != B_OK) return fReadError;
  if (!buffer && size > 0) return B_BAD_VALUE;
  char* at = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t got = ::read(fFd, at + done, size - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return BPrivate::status_for_last_errno();
    }
    if (got == 0) break;  // end of file
    done += static_cast<size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

ssize_t BFile::Write(const void* buffer, size_t size) {
  if (fStatus != B_OK) return fStatus;
  if (!buffer && size > 0) return B_BAD_VALUE;
  if (!BPrivate::WriteAll(fFd, static_cast<const char*>(buffer), size)) {
    // The flag stays set until Unset, so a later successful write does not make the replacement
    // eligible again.
    fWriteFailed = true;  // a replacement with a hole is never committed
    return BPrivate::status_for_last_errno();
  }
  return static_cast<ssize_t>(size);
}

// Measures the open descriptor, not the path: during a replacement this is the size of the new
// version, 0 before the first write. Errors come back through the same return value.
off_t BFile::Size() const {
  if (fStatus != B_OK) return fStatus;
  struct stat st;
  if (::fstat(fFd, &st) != 0) return BPrivate::status_for_last_errno();
  return st.st_size;
}
