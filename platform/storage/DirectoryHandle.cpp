#include "storage/DirectoryHandle.h"

#include "storage/FolderAnchor.h"
#include "storage/MountRoot.h"
#include "storage/StorageObserver.h"
#include "support/ErrnoStatus.h"

#include <Entry.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace BPrivate {
namespace {

// The descriptor number below which the table is known to have room.
std::atomic<int> sTableRoom{0};

// The kernel grows a process's descriptor table by doubling it, and in a
// process with several threads each growth waits for an RCU grace period
// (milliseconds on a busy machine) while the walk stands still: a deep
// walk would meet a dozen. Once a walk's descriptors near the room known,
// the table is grown at once to eight times that, with one descriptor
// put high and closed again, so a walk of any depth meets few growths.
void MakeRoomAbove(int fd) {
  int room = sTableRoom.load(std::memory_order_relaxed);
  if (fd < room) return;
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  const rlim_t most = limit.rlim_cur == RLIM_INFINITY ? rlim_t{1} << 20 : limit.rlim_cur;
  const rlim_t want = std::min<rlim_t>(std::max<rlim_t>(8 * static_cast<rlim_t>(fd), 1024), most);
  if (want <= static_cast<rlim_t>(fd) + 1) return;
  const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, static_cast<int>(want - 1));
  if (high >= 0) ::close(high);
  sTableRoom.store(static_cast<int>(want - 1), std::memory_order_relaxed);
}

// openat, once more each time descriptors that only waited for a helper's
// close were freed: those never count against how deep a walk may go.
int OpenFolder(int dir, const char* name, int flags) {
  for (;;) {
    const int fd = ::openat(dir, name, flags);
    if (fd >= 0) {
      MakeRoomAbove(2 * fd);
      return fd;
    }
    if (errno != EMFILE || !ReclaimDescriptors()) return fd;
  }
}

}  // namespace

DirectoryHandle::DirectoryHandle(UniqueFd fd, std::string knownPath)
    : fFd(std::move(fd)), fKnownPath(std::move(knownPath)) {}

DirectoryHandle::~DirectoryHandle() {
  // Only where freeing waits for the disk may a close be worth handing on;
  // elsewhere it is made here, with no look at the folder first.
  if (fOpenedIn.known && Look().freeingWaits)
    ReleaseFolder(fFd.Release(), fOpenedIn);
}

const DirectoryHandle::Facts& DirectoryHandle::Look() const {
  std::call_once(fLooked, [this] {
    struct stat st;
    if (::fstat(fFd.Get(), &st) == 0) Know(st.st_dev, st.st_ino);
  });
  return fFacts;
}

void DirectoryHandle::Know(dev_t device, ino_t node) const {
  fFacts.itself = {device, node, true};
  fFacts.freeingWaits = FreeingWaitsForDisk(device);
}

status_t DirectoryHandle::OpenPath(const char* path,
                                   std::shared_ptr<DirectoryHandle>* handle) {
  if (!path || !*path || !handle) return B_BAD_VALUE;
  UniqueFd fd(OpenFolder(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsValid()) return status_for_last_errno();
  // Only an absolute path still names the place once the cwd changes.
  *handle = std::make_shared<DirectoryHandle>(
      std::move(fd), path[0] == '/' ? path : std::string());
  return B_OK;
}

status_t DirectoryHandle::OpenAt(const DirectoryHandle& parent,
                                 const char* name,
                                 std::shared_ptr<DirectoryHandle>* handle) {
  if (!name || !*name || !handle) return B_BAD_VALUE;
  UniqueFd fd(OpenFolder(parent.Fd(), name,
                         O_RDONLY | O_NOFOLLOW | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsValid()) {
    // O_NOFOLLOW on a final link gives ELOOP, with O_DIRECTORY ENOTDIR:
    // either way the entry is not a folder we may enter.
    return errno == ELOOP ? B_NOT_A_DIRECTORY : status_for_last_errno();
  }
  // Asked of what was opened, so no swap after the check can slip
  // another mount in; the descriptor itself reads nothing yet.
  struct statx seen;
  if (IsMountRoot(fd.Get(), "", parent.Fd(), &seen)) return B_CROSS_DEVICE_LINK;
  auto made = std::make_shared<DirectoryHandle>(std::move(fd));
  // The parent's node is read once for all the folders opened in it.
  made->fOpenedIn = parent.Look().itself;
  if (seen.stx_mask & STATX_INO) {
    std::call_once(made->fLooked, [&] {
      made->Know(::makedev(seen.stx_dev_major, seen.stx_dev_minor), seen.stx_ino);
    });
  }
  *handle = std::move(made);
  return B_OK;
}

status_t DirectoryHandle::OpenRefParent(
    const entry_ref& ref, std::shared_ptr<DirectoryHandle>* handle) {
  const char* path = ref.directory_path();
  // The held folder, wherever it stands now. An anchor that is not the
  // ref's folder (its fields were changed since) is not used.
  if (const auto& anchor = FolderAnchor::Of(ref);
      anchor && anchor->Device() == ref.device &&
      anchor->Node() == ref.directory) {
    UniqueFd fd(OpenFolder(anchor->Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.IsValid()) return status_for_last_errno();
    // No known path: the remembered one may be stale now.
    *handle = std::make_shared<DirectoryHandle>(std::move(fd));
    return B_OK;
  }
  if (!path || !*path) return B_ENTRY_NOT_FOUND;
  UniqueFd fd(OpenFolder(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.IsValid())
    return errno == ENOTDIR ? B_ENTRY_NOT_FOUND : status_for_last_errno();
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) return status_for_last_errno();
  // Another folder now standing at the old place is not the ref's.
  if (st.st_dev != ref.device || st.st_ino != ref.directory)
    return B_ENTRY_NOT_FOUND;
  *handle = std::make_shared<DirectoryHandle>(std::move(fd), path);
  return B_OK;
}

namespace {

// A record as getdents64 fills it (the kernel's linux_dirent64); read
// with memcpy, as the records are packed by length.
struct KernelDirent {
  uint64_t ino;
  int64_t off;
  uint16_t reclen;
  uint8_t type;
  char name[1];
};
constexpr size_t kNameOffset = offsetof(KernelDirent, name);

template <typename T>
T FieldAt(const std::byte* record, size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' &&
         (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

void DirectoryHandle::DropBuffer() {
  fBuffer.reset();
  fFilled = 0;
  fNextRecord = 0;
}

status_t DirectoryHandle::Fill() {
  // The kernel writes into scratch space on the stack; only the names
  // worth keeping go to the heap, packed and sized to fit. A walk that
  // goes down into an entry leaves this level holding just the names it
  // has not given out yet, not a whole read buffer: in a chain of
  // folders the kernel often yields the one child before "." or "..".
  alignas(KernelDirent) std::byte scratch[kReadSize];
  for (;;) {
    // Reads on from the descriptor's offset, which the kernel keeps right
    // across unlinks in the folder.
    const ssize_t got = ::getdents64(fFd.Get(), scratch, sizeof scratch);
    if (got <= 0) return got == 0 ? B_ENTRY_NOT_FOUND : status_for_last_errno();
    const size_t filled = static_cast<size_t>(got);
    // Packed in place, one byte of type, one of length, then the name:
    // never longer than the kernel's record, so it never overtakes the
    // record being read.
    std::byte* packed = scratch;
    size_t kept = 0;
    for (size_t at = 0; at < filled;) {
      const std::byte* record = scratch + at;
      const auto length =
          FieldAt<uint16_t>(record, offsetof(KernelDirent, reclen));
      if (length <= kNameOffset || length > filled - at) {
        errno = EIO;  // for a caller that wants errno, as after getdents
        return B_IO_ERROR;  // not what the kernel writes
      }
      at += length;
      const char* found = reinterpret_cast<const char*>(record + kNameOffset);
      const size_t nameLength = ::strnlen(
          found, std::min<size_t>(length - kNameOffset, B_FILE_NAME_LENGTH - 1));
      if (nameLength == 0 || IsDotOrDotDot(found)) continue;
      const auto kind = FieldAt<uint8_t>(record, offsetof(KernelDirent, type));
      std::memmove(packed + kept + 2, found, nameLength);
      packed[kept] = static_cast<std::byte>(kind);
      packed[kept + 1] = static_cast<std::byte>(nameLength);
      kept += 2 + nameLength;
    }
    if (kept == 0) continue;  // only . and ..
    fBuffer = std::make_unique_for_overwrite<std::byte[]>(kept);
    std::memcpy(fBuffer.get(), packed, kept);
    fFilled = kept;
    fNextRecord = 0;
    return B_OK;
  }
}

status_t DirectoryHandle::Next(char* name, uint8* type) {
  if (fNextRecord >= fFilled) {
    DropBuffer();
    if (status_t status = Fill(); status != B_OK) return status;
  }
  const std::byte* record = fBuffer.get() + fNextRecord;
  const size_t nameLength = static_cast<size_t>(record[1]);
  *type = static_cast<uint8>(record[0]);
  std::memcpy(name, record + 2, nameLength);
  name[nameLength] = '\0';
  fNextRecord += 2 + nameLength;
  // Given out whole: a walk that now goes down into this entry keeps
  // no buffer at this level.
  if (fNextRecord >= fFilled) DropBuffer();
  return B_OK;
}

status_t DirectoryHandle::Rewind() {
  DropBuffer();
  if (::lseek(fFd.Get(), 0, SEEK_SET) < 0) return status_for_last_errno();
  return B_OK;
}

status_t DirectoryHandle::GetNode(dev_t* device, ino_t* node) const {
  struct stat st;
  if (::fstat(fFd.Get(), &st) != 0) return status_for_last_errno();
  *device = st.st_dev;
  *node = st.st_ino;
  return B_OK;
}

bool DirectoryHandle::UnlinkFile(const char* name) {
  const Facts& facts = Look();
  // A folder whose files have all been empty so far (a tree of empty
  // files, say) is spared the look at each of the rest: it would cost a
  // stat per file to find nothing that waits.
  if (!facts.freeingWaits ||
      fEmptyInARow.load(std::memory_order_relaxed) >= kEmptyBeforeNoLook)
    return ::unlinkat(fFd.Get(), name, 0) == 0;
  bool freesNothing = false;
  const bool removed = UnlinkFreeingAside(fFd.Get(), name, facts.itself, &freesNothing);
  const uint8 inARow = fEmptyInARow.load(std::memory_order_relaxed);
  fEmptyInARow.store(freesNothing ? static_cast<uint8>(inARow + 1) : 0,
                     std::memory_order_relaxed);
  return removed;
}

std::string FolderPlace(int folder) {
  struct stat st;
  if (::fstat(folder, &st) != 0 || st.st_nlink == 0) return {};
  // Linux names an open descriptor's place in /proc; that follows renames,
  // which a path remembered at open time would not. The kernel gives up
  // (ENAMETOOLONG) on places longer than a page.
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
  char buffer[8192];
  ssize_t length = ::readlink(link, buffer, sizeof buffer);
  if (length > 0 && static_cast<size_t>(length) < sizeof buffer &&
      buffer[0] == '/')
    return std::string(buffer, static_cast<size_t>(length));
  return {};
}

std::string DirectoryHandle::CurrentPath() const {
  std::string place = FolderPlace(fFd.Get());
  if (!place.empty()) return place;
  // A removed folder has no place, remembered or not.
  struct stat st;
  if (::fstat(fFd.Get(), &st) != 0 || st.st_nlink == 0) return {};
  return fKnownPath;
}

}  // namespace BPrivate
