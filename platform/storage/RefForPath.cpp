// get_ref_for_path: the layer's one validator of a path a person typed,
// and how it becomes a ref.
//
// The leaf is taken as it stands (a final symbolic link names the link);
// the folder that holds it is resolved to its real path, which the ref
// remembers together with that folder's device and node. A trailing
// slash asks for a folder and names the folder itself. It never follows
// a link: `link/` is refused, since the link and its target are both
// plausible readings, and a wrong guess would act on what the person did
// not mean. Refusals carry a reason, so a caller can say which rule a
// path broke without checking the path again itself.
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
  path_refusal ignored;
  return get_ref_for_path(path, ref, &ignored);
}

status_t get_ref_for_path(const char* path, entry_ref* ref,
                          path_refusal* why) {
  path_refusal unused;
  if (why == nullptr) why = &unused;
  auto refuse = [why](path_refusal reason, status_t status) {
    *why = reason;
    return status;
  };
  auto failed = [why](status_t status) {
    *why = path_refusal::kFileSystem;
    return status;
  };
  if (!ref) return refuse(path_refusal::kFileSystem, B_BAD_VALUE);
  if (!path || !*path) return refuse(path_refusal::kEmpty, B_BAD_VALUE);
  std::string text(path);
  bool wantsFolder = false;
  while (text.size() > 1 && text.back() == '/') {
    text.pop_back();
    wantsFolder = true;
  }
  // The root has no folder to hold it.
  if (text == "/") return refuse(path_refusal::kRoot, B_BAD_VALUE);

  size_t slash = text.rfind('/');
  std::string leaf = slash == std::string::npos ? text : text.substr(slash + 1);
  if (leaf == "." || leaf == "..")
    return refuse(path_refusal::kDotOrDotDot, B_BAD_VALUE);

  std::string parent;
  if (wantsFolder) {
    // Links are never followed, not even when a slash asks for a folder.
    struct stat link;
    if (::lstat(text.c_str(), &link) != 0)
      return failed(BPrivate::status_for_last_errno());
    if (S_ISLNK(link.st_mode))
      return refuse(path_refusal::kLinkWithSlash, B_BAD_VALUE);
    if (!S_ISDIR(link.st_mode))
      return refuse(path_refusal::kNotAFolder, B_NOT_A_DIRECTORY);
    std::string folder;
    if (status_t status = real_path(text, &folder); status != B_OK)
      return failed(status);
    if (folder == "/") return refuse(path_refusal::kRoot, B_BAD_VALUE);
    slash = folder.rfind('/');
    parent = slash == 0 ? "/" : folder.substr(0, slash);
    leaf = folder.substr(slash + 1);
  } else {
    std::string given = slash == std::string::npos ? "."
                        : slash == 0               ? "/"
                                                   : text.substr(0, slash);
    if (status_t status = real_path(given, &parent); status != B_OK)
      return failed(status);
  }
  if (leaf.size() >= B_FILE_NAME_LENGTH)
    return refuse(path_refusal::kNameTooLong, B_NAME_TOO_LONG);

  BPrivate::UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.IsValid()) return failed(BPrivate::status_for_last_errno());
  struct stat folderStat;
  struct stat leafStat;
  if (::fstat(dir.Get(), &folderStat) != 0 ||
      ::fstatat(dir.Get(), leaf.c_str(), &leafStat, AT_SYMLINK_NOFOLLOW) != 0)
    return failed(BPrivate::status_for_last_errno());

  entry_ref made(folderStat.st_dev, folderStat.st_ino, leaf.c_str());
  made.set_directory_path(parent.c_str());
  BPrivate::FolderAnchor::Attach(&made, BPrivate::FolderAnchor::For(dir.Get()));
  *ref = made;
  *why = path_refusal::kNone;
  return B_OK;
}
