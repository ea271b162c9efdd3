// get_ref_for_path: how the host turns a path it was given into a ref.
//
// The leaf is taken as it stands (a final symbolic link names the link);
// the folder that holds it is resolved to its real path, which the ref
// remembers together with that folder's device and node. A trailing
// slash asks for a folder: the path is resolved as a folder, so `link/`,
// where link points at a folder, names the target folder, as path
// resolution does everywhere else.
#include <Entry.h>

#include "storage/FolderAnchor.h"
#include "support/UniqueFd.h"
#include "support/ErrnoStatus.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// realpath(3) of `path` into `resolved`.
status_t real_path(const std::string& path, std::string* resolved) {
  std::unique_ptr<char, FreeDeleter> real(::realpath(path.c_str(), nullptr));
  if (!real) return BPrivate::status_for_last_errno();
  *resolved = real.get();
  return B_OK;
}

}  // namespace

status_t get_ref_for_path(const char* path, entry_ref* ref) {
  if (!path || !*path || !ref) return B_BAD_VALUE;
  std::string text(path);
  bool wantsFolder = false;
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
    wantsFolder = true;
  }
  if (text == "/") return B_BAD_VALUE;  // the root has no parent to hold it

  size_t slash = text.rfind('/');
  std::string leaf = slash == std::string::npos ? text : text.substr(slash + 1);
  if (leaf == "." || leaf == "..") return B_BAD_VALUE;

  std::string parent;
  if (wantsFolder) {
    // Links are never followed, not even when a slash asks for a folder.
    struct stat link;
    if (::lstat(text.c_str(), &link) != 0) return BPrivate::status_for_last_errno();
    if (S_ISLNK(link.st_mode)) return B_BAD_VALUE;
    std::string folder;
    if (status_t status = real_path(text, &folder); status != B_OK)
      return status;
    if (folder == "/") return B_BAD_VALUE;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
      return BPrivate::status_for_last_errno();
    if (!S_ISDIR(st.st_mode)) return B_NOT_A_DIRECTORY;
    slash = folder.rfind('/');
    parent = slash == 0 ? "/" : folder.substr(0, slash);
    leaf = folder.substr(slash + 1);
  } else {
    std::string given = slash == std::string::npos ? "."
                        : slash == 0               ? "/"
                                                   : text.substr(0, slash);
    if (status_t status = real_path(given, &parent); status != B_OK)
      return status;
  }
  if (leaf.size() >= B_FILE_NAME_LENGTH) return B_NAME_TOO_LONG;

  BPrivate::UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.IsValid()) return BPrivate::status_for_last_errno();
  struct stat folderStat;
  struct stat leafStat;
  if (::fstat(dir.Get(), &folderStat) != 0 ||
      ::fstatat(dir.Get(), leaf.c_str(), &leafStat, AT_SYMLINK_NOFOLLOW) != 0)
    return BPrivate::status_for_last_errno();

  entry_ref made(folderStat.st_dev, folderStat.st_ino, leaf.c_str());
  made.set_directory_path(parent.c_str());
  BPrivate::FolderAnchor::Attach(&made, BPrivate::FolderAnchor::For(dir.Get()));
  *ref = made;
  return B_OK;
}
