// find_directory: the settings folder, from the environment.
#include <FindDirectory.h>

#include "support/UniqueFd.h"
#include "support/ErrnoStatus.h"

#include <Path.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The settings folder's path from the environment; empty when there is
// none: XDG_CONFIG_HOME when absolute (a relative one is ignored, as the
// XDG rules say), else HOME/.config when HOME is absolute.
std::string settings_path() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

// Makes every missing folder of the absolute `path` with mode 0700
// (umask applies), walking down with directory descriptors.
status_t make_folders(const std::string& path) {
  BPrivate::UniqueFd dir(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.IsValid()) return BPrivate::status_for_last_errno();
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    if (::mkdirat(dir.Get(), part.c_str(), 0700) != 0 && errno != EEXIST)
      return BPrivate::status_for_last_errno();
    BPrivate::UniqueFd next(
        ::openat(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!next.IsValid()) return BPrivate::status_for_last_errno();
    dir = std::move(next);
  }
  return B_OK;
}

}  // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt,
                        BVolume* volume) {
  if (!path || volume) return B_BAD_VALUE;
  if (which != B_COMMON_SETTINGS_DIRECTORY) return B_BAD_VALUE;
  std::string folder = settings_path();
  if (folder.empty()) return B_ENTRY_NOT_FOUND;
  if (createIt) {
    if (status_t status = make_folders(folder); status != B_OK) return status;
  }
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0)
    return BPrivate::status_for_last_errno();
  if (!S_ISDIR(st.st_mode)) return B_NOT_A_DIRECTORY;
  return path->SetTo(folder.c_str());
}
