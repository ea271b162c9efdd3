#include "EntryLook.h"

#include "storage/StorageObserver.h"
#include "support/UniqueFd.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

using BPrivate::UniqueFd;
using Place = EntryLook::Place;

// Where the ref's entry stands now, by the path its folder had when it
// was selected, for when no descriptor can be had to look through the
// folder (as a walk that ran out of them leaves the process): only a
// look, and only while that path is still the ref's folder.
EntryLook::Seen LookByPath(const entry_ref& ref) {
  const std::string folder = ref.directory_path();
  struct stat at;
  if (folder.empty() || ::stat(folder.c_str(), &at) != 0) return {};
  if (at.st_dev != ref.device || at.st_ino != ref.directory) return {};
  const std::string path =
      (folder == "/" ? folder : folder + "/") + ref.name;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0)
    return {Place::kThere, st.st_dev, st.st_ino, S_ISDIR(st.st_mode)};
  return {errno == ENOENT ? Place::kGone : Place::kUnknown};
}

// Whatever is mounted on a folder is not the selection's: it is counted
// as one entry, never entered.
bool IsMountRoot(int folder, const char* name) {
  struct statx st;
  return ::statx(folder, name, AT_SYMLINK_NOFOLLOW, 0, &st) == 0 &&
         (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
         (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Adds what is beneath the open folder `dir` (which it takes) to `count`.
void CountBeneath(int dir, EntryLook::Count* count) {
  DIR* stream = ::fdopendir(dir);
  if (stream == nullptr) {
    ::close(dir);
    count->whole = false;
    return;
  }
  errno = 0;
  while (const dirent* each = ::readdir(stream)) {
    if (std::strcmp(each->d_name, ".") == 0 ||
        std::strcmp(each->d_name, "..") == 0)
      continue;
    count->entries++;
    bool folder = each->d_type == DT_DIR;
    if (each->d_type == DT_UNKNOWN) {
      struct stat st;
      folder = ::fstatat(::dirfd(stream), each->d_name, &st,
                         AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISDIR(st.st_mode);
    }
    if (!folder || IsMountRoot(::dirfd(stream), each->d_name)) continue;
    const int inner = ::openat(::dirfd(stream), each->d_name,
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (inner < 0)
      count->whole = false;
    else
      CountBeneath(inner, count);
    errno = 0;
  }
  if (errno != 0) count->whole = false;
  ::closedir(stream);
}

}  // namespace

EntryLook::Seen DiskLook::Look(const entry_ref& ref) const {
  Seen seen = LookAt(ref);
  if (seen.place == Place::kGone && ref.pinned_node_was_moved())
    seen.place = Place::kMoved;
  return seen;
}

EntryLook::Seen DiskLook::LookAt(const entry_ref& ref) const {
  BEntry entry;
  status_t status = entry.SetTo(&ref, false);
  // A folder that is gone, or that is no longer the one the ref was made
  // in, holds nothing of the selection.
  if (status == B_ENTRY_NOT_FOUND) return {Place::kGone};
  if (status == B_NO_MORE_FDS) return LookByPath(ref);
  if (status != B_OK) return {};
  struct stat st;
  status = entry.GetStat(&st);
  if (status == B_ENTRY_NOT_FOUND) return {Place::kGone};
  if (status != B_OK) return {};
  return {Place::kThere, st.st_dev, st.st_ino, S_ISDIR(st.st_mode)};
}

EntryLook::Count DiskLook::CountAt(const entry_ref& ref) const {
  Count count;
  // The ref's own folder, wherever it stands now, as the kit finds it.
  UniqueFd parent(BPrivate::OpenRefFolder(ref));
  struct stat at;
  if (!parent.IsValid() || ::fstat(parent.Get(), &at) != 0 ||
      at.st_dev != ref.device || at.st_ino != ref.directory)
    return {0, false};
  struct stat st;
  if (::fstatat(parent.Get(), ref.name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    return {0, errno == ENOENT};
  count.entries = 1;
  if (!S_ISDIR(st.st_mode)) return count;
  const int dir = ::openat(parent.Get(), ref.name,
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) return {1, false};
  CountBeneath(dir, &count);
  return count;
}
