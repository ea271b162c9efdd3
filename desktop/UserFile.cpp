#include "UserFile.h"
#include "support/Translation.h"

#include "support/ErrnoStatus.h"
#include "support/FileReplacement.h"
#include "support/UniqueFd.h"
#include "support/WriteAll.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

using BPrivate::UniqueFd;

// `format` (a path, then the reason) filled with `path` and errno's words.
std::string Why(const char* format, const std::string& path) {
  return BPrivate::Formatted(format, path, std::strerror(errno));
}

// Why the kernel refuses to let `path` be changed, as a person would say
// it; empty when it would not (the refusal was the replacement's own).
// EPERM from access(2) for writing is the immutable or append-only
// attribute: no permission bit would help.
std::string KernelRefusal(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/'));
  if (faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) != 0 && errno == EPERM)
    return BPrivate::Formatted(
        _("the folder %s may not be changed (it is immutable): %s"), folder,
        std::strerror(EPERM));
  if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
      errno == EPERM)
    return BPrivate::Formatted(_("the file may not be changed (it is immutable): %s"),
                               std::strerror(EPERM));
  return {};
}

// What a failed replacement of `path` tells the user. The replacement's
// own refusals and the kernel's EPERM arrive as one status: the kernel's
// is told apart by asking it again.
std::string Reason(const std::string& path, status_t status) {
  if (status == B_NOT_ALLOWED) {
    if (std::string kernel = KernelRefusal(path); !kernel.empty()) return kernel;
    return _("refused: a link or folder that someone else could change, a "
             "file with other hard links, or one that may not be changed");
  }
  if (status == B_BAD_VALUE) return _("not a regular file");
  const int error = BPrivate::errno_for_status(status);
  return error != 0 ? std::strerror(error) : _("unknown error");
}

// Makes every missing folder of `folder` (an absolute path), each with
// mode 0700, walking down from the root by descriptors.
bool MakeFolders(const std::string& folder, std::string* error) {
  UniqueFd at(open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (size_t start = 1; at.IsValid() && start < folder.size();) {
    const size_t slash = std::min(folder.find('/', start), folder.size());
    const std::string name = folder.substr(start, slash - start);
    start = slash + 1;
    if (name.empty()) continue;
    if (mkdirat(at.Get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = Why(_("cannot make %s: %s"), folder.substr(0, slash));
      return false;
    }
    at.Reset(openat(at.Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!at.IsValid()) {
      *error = Why(_("cannot open %s: %s"), folder.substr(0, slash));
      return false;
    }
  }
  if (!at.IsValid()) *error = Why(_("cannot open %s: %s"), "/");
  return at.IsValid();
}

}  // namespace

bool UserFile::Exists() const {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool UserFile::Read(std::string* content, std::string* error) const {
  content->clear();
  UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsValid()) {
    *error = Why(_("cannot read %s: %s"), path);
    return false;
  }
  struct stat st;
  if (fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = BPrivate::Formatted(_("%s: not a regular file"), path);
    return false;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Why(_("cannot read %s: %s"), path);
      return false;
    }
    if (n == 0) return true;
    content->append(buffer, static_cast<size_t>(n));
  }
}

bool UserFile::Replace(const std::string& content, mode_t newMode,
                       std::string* error) const {
  if (!MakeFolders(path.substr(0, path.rfind('/')), error)) return false;
  std::unique_ptr<BPrivate::FileReplacement> replacement;
  status_t status = BPrivate::FileReplacement::Begin(path.c_str(), true, newMode,
                                                     O_WRONLY, &replacement);
  if (status == B_OK && !BPrivate::WriteAll(replacement->Fd(), content))
    status = BPrivate::status_for_last_errno();
  if (status == B_OK) status = replacement->Commit();
  if (status == B_OK) return true;
  *error = BPrivate::Formatted(_("cannot write %s: %s"), path, Reason(path, status));
  return false;
}

bool UserFile::Remove(std::string* error) const {
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  *error = Why(_("cannot remove %s: %s"), path);
  return false;
}
