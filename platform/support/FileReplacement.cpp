#include "support/FileReplacement.h"

#include "support/ErrnoStatus.h"

#include <Errors.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace BPrivate {

namespace {

// What a path's last component must be to name one entry in a folder.
bool IsPlainLeaf(const std::string& leaf) {
  return !leaf.empty() && leaf != "." && leaf != ".." &&
         leaf.find('/') == std::string::npos;
}

// Splits `path` into its folder (".", "/" or the part before the last
// slash) and its leaf.
void SplitPath(const std::string& path, std::string* folder,
               std::string* leaf) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *folder = ".";
    *leaf = path;
  } else {
    *folder = slash == 0 ? "/" : path.substr(0, slash);
    *leaf = path.substr(slash + 1);
  }
}

status_t OpenFolderAt(int base, const std::string& folder, UniqueFd* fd) {
  fd->Reset(::openat(base, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd->IsValid() ? B_OK : status_for_last_errno();
}

// A temporary's name: hidden, beside the file, short enough for any leaf,
// then sixteen lowercase hex digits (UniqueSuffix).
std::string TemporaryStem(const std::string& leaf) {
  return "." + leaf.substr(0, 200) + ".";
}
constexpr size_t kSuffixDigits = 16;

// Sixteen hex digits nobody else is likely to pick in the same folder.
std::string UniqueSuffix() {
  uint64 bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits) {
    struct timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    bits = static_cast<uint64>(now.tv_nsec) * 0x9E3779B97F4A7C15ull ^
           static_cast<uint64>(::getpid()) << 32 ^
           static_cast<uint64>(now.tv_sec);
  }
  char text[kSuffixDigits + 1];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(bits));
  return text;
}

// How long a temporary may go unwritten before it counts as left behind,
// for one whose lock cannot be tried (a mode that lets even its owner not
// open it): far beyond any write of ours, which goes from the first byte
// to the rename at once.
constexpr time_t kLeftBehindSeconds = 5 * 60;

// flock, retried when a signal comes first.
bool Lock(int fd, int how) {
  int done;
  do {
    done = ::flock(fd, how);
  } while (done != 0 && errno == EINTR);
  return done == 0;
}

bool IsTemporaryName(const std::string& name, const std::string& stem) {
  if (name.size() != stem.size() + kSuffixDigits ||
      name.compare(0, stem.size(), stem) != 0)
    return false;
  for (size_t i = stem.size(); i < name.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i])) &&
        (name[i] < 'a' || name[i] > 'f'))
      return false;
  return true;
}

// Whether the temporary `name` (`st`) was left by a writer that is gone.
// A writer holds an exclusive lock on its temporary from the moment it
// has one until the rename or its end, and the kernel drops the lock
// with the writer's last descriptor, SIGKILL included: a lock we get is
// proof that nobody writes there. Holding it, the name is removed only
// while it is still that very file. A writer caught between making its
// temporary and locking it waits for our lock, then finds its temporary
// gone and makes another (Begin). A temporary we cannot open to try the
// lock counts as left behind once it has gone unwritten for minutes.
void RemoveIfLeftBehind(int folder, const std::string& name,
                        const struct stat& st, time_t now) {
  UniqueFd file;
  for (int access : {O_RDONLY, O_WRONLY}) {
    file.Reset(::openat(folder, name.c_str(),
                        access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.IsValid()) break;
  }
  if (!file.IsValid()) {
    if (now - st.st_mtime >= kLeftBehindSeconds)
      ::unlinkat(folder, name.c_str(), 0);
    return;
  }
  if (!Lock(file.Get(), LOCK_EX | LOCK_NB)) return;  // its writer is alive
  // Looked at again under the lock: a writer that renamed it into place
  // before letting go left no temporary of that name.
  struct stat held;
  struct stat named;
  if (::fstat(file.Get(), &held) != 0 ||
      ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      held.st_dev != named.st_dev || held.st_ino != named.st_ino ||
      named.st_nlink != 1)
    return;
  ::unlinkat(folder, name.c_str(), 0);
}

// Removes from `folder` the temporaries of this file that a killed writer
// left: names of our own pattern for `stem` only, and of those only plain
// files of the effective user with no other name, whose writer is gone.
// Anything else, a live writer's temporary included, stays.
void RemoveLeftBehind(int folder, const std::string& stem) {
  int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return;
  }
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryName(name, stem)) continue;
    struct stat st;
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
      continue;
    RemoveIfLeftBehind(folder, name, st, now);
  }
  ::closedir(dir);
}

}  // namespace

FileReplacement::FileReplacement(UniqueFd folder, std::string leaf)
    : fFolder(std::move(folder)), fLeaf(std::move(leaf)) {}

FileReplacement::~FileReplacement() { Abandon(); }

status_t FileReplacement::Begin(const char* path, bool create, mode_t newMode,
                                int openFlags,
                                std::unique_ptr<FileReplacement>* replacement) {
  if (!path || !*path || !replacement) return B_BAD_VALUE;
  std::string folderPath;
  std::string leaf;
  SplitPath(path, &folderPath, &leaf);
  if (!IsPlainLeaf(leaf)) return B_BAD_VALUE;
  UniqueFd folder;
  if (status_t status = OpenFolderAt(AT_FDCWD, folderPath, &folder);
      status != B_OK)
    return status;

  struct stat st;
  bool exists = ::fstatat(folder.Get(), leaf.c_str(), &st,
                          AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return status_for_last_errno();
  if (exists && S_ISLNK(st.st_mode)) {
    // Resolved once: the link's own target, relative to the link's folder.
    if (st.st_uid != ::geteuid()) return B_NOT_ALLOWED;
    char target[4096];
    ssize_t length =
        ::readlinkat(folder.Get(), leaf.c_str(), target, sizeof target);
    if (length < 0) return status_for_last_errno();
    if (length == 0 || static_cast<size_t>(length) >= sizeof target)
      return B_NOT_ALLOWED;
    std::string targetFolder;
    SplitPath(std::string(target, static_cast<size_t>(length)), &targetFolder,
              &leaf);
    if (!IsPlainLeaf(leaf)) return B_NOT_ALLOWED;
    UniqueFd resolved;
    if (status_t status = OpenFolderAt(folder.Get(), targetFolder, &resolved);
        status != B_OK)
      return status;
    struct stat owner;
    if (::fstat(resolved.Get(), &owner) != 0) return status_for_last_errno();
    if (owner.st_uid != ::geteuid() || (owner.st_mode & (S_IWGRP | S_IWOTH)))
      return B_NOT_ALLOWED;
    folder = std::move(resolved);
    exists = ::fstatat(folder.Get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) return status_for_last_errno();
    if (exists && S_ISLNK(st.st_mode)) return B_NOT_ALLOWED;  // a second hop
  }
  if (exists) {
    if (S_ISDIR(st.st_mode)) return B_IS_A_DIRECTORY;
    if (!S_ISREG(st.st_mode)) return B_BAD_VALUE;
    if (st.st_nlink > 1) return B_NOT_ALLOWED;
    // The rename needs only the folder's permission: without this check a
    // read-only file (or an immutable one, refused with EPERM) would be
    // swapped for a writable copy.
    if (::faccessat(folder.Get(), leaf.c_str(), W_OK, AT_EACCESS) != 0)
      return status_for_last_errno();
  } else if (!create) {
    return B_ENTRY_NOT_FOUND;
  }

  const std::string stem = TemporaryStem(leaf);
  RemoveLeftBehind(folder.Get(), stem);
  std::unique_ptr<FileReplacement> made(
      new FileReplacement(std::move(folder), leaf));
  const mode_t mode = exists ? (st.st_mode & 07777) : newMode;
  for (int attempt = 0; attempt < 16 && !made->fFile.IsValid(); ++attempt) {
    std::string name = stem + UniqueSuffix();
    made->fFile.Reset(::openat(made->fFolder.Get(), name.c_str(),
                               openFlags | O_CREAT | O_EXCL | O_NOFOLLOW |
                                   O_CLOEXEC,
                               exists ? 0600 : mode));
    if (!made->fFile.IsValid()) {
      if (errno != EEXIST) return status_for_last_errno();
      continue;
    }
    // Held until the rename: the lock tells the next writer that this
    // temporary is being written (RemoveIfLeftBehind). A cleaner that
    // took the new name before the lock did has removed it by the time
    // the lock is ours: then a new name is tried.
    made->fTemporary = std::move(name);
    struct stat held;
    if (!Lock(made->fFile.Get(), LOCK_EX) ||
        ::fstat(made->fFile.Get(), &held) != 0)
      return status_for_last_errno();  // `made` removes it as it goes
    if (held.st_nlink == 0) {
      made->fFile.Reset();
      made->fTemporary.clear();
    }
  }
  if (!made->fFile.IsValid()) return B_FILE_EXISTS;
  // An existing file keeps its permission bits, not the umask's.
  if (exists && ::fchmod(made->fFile.Get(), mode) != 0) {
    status_t status = status_for_last_errno();
    made->Abandon();
    return status;
  }
  *replacement = std::move(made);
  return B_OK;
}

status_t FileReplacement::Commit() {
  if (fTemporary.empty()) return B_NO_INIT;
  status_t status = B_OK;
  if (::fsync(fFile.Get()) != 0) status = status_for_last_errno();
  // The close reports what some file systems only tell then; a second
  // descriptor of the same open file keeps the lock until the rename is
  // done, or the temporary would look left behind to another writer.
  UniqueFd locked;
  if (status == B_OK) {
    locked.Reset(::dup(fFile.Get()));
    if (!locked.IsValid()) status = status_for_last_errno();
  }
  if (status == B_OK && ::close(fFile.Release()) != 0)
    status = status_for_last_errno();
  if (status == B_OK && ::renameat(fFolder.Get(), fTemporary.c_str(),
                                   fFolder.Get(), fLeaf.c_str()) != 0)
    status = status_for_last_errno();
  if (status != B_OK) {
    Abandon();
    return status;
  }
  fTemporary.clear();
  // The folder is not synced: the rename is atomic without it, and a
  // crash before the kernel writes the folder can only undo the rename,
  // which leaves the old version whole (and the temporary beside it).
  // The file's own fsync is what the atomicity needs: without it the new
  // name could survive a crash before the data did, an empty file.
  return B_OK;
}

void FileReplacement::Abandon() {
  fFile.Reset();
  if (!fTemporary.empty()) ::unlinkat(fFolder.Get(), fTemporary.c_str(), 0);
  fTemporary.clear();
}

}  // namespace BPrivate
