// find_directory: the settings folder, from the environment.
#include <FindDirectory.h>

#include "storage/SettingsFiles.h"
#include "support/UniqueFd.h"
#include "support/ErrnoStatus.h"

#include <Path.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

// Where the settings folder is: `base`, a folder that must exist already,
// and `below`, the part beneath it that is made when missing.
struct SettingsPlace {
  std::string base;
  std::string below;
  std::string Path() const {
    if (below.empty()) return base;
    return base == "/" ? base + below : base + "/" + below;
  }
};

// From the environment; false when there is none: XDG_CONFIG_HOME when
// absolute (a relative one is ignored, as the XDG rules say; all of it
// may be made), else HOME/.config when HOME is absolute (.config may be
// made, the home folder never: a HOME that is missing, as service
// accounts have, stays missing).
bool settings_place(SettingsPlace* place) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    *place = {"/", std::string(xdg + 1)};
    while (!place->below.empty() && place->below.back() == '/')
      place->below.pop_back();
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') {
    std::string base = home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    *place = {base, ".config"};
    return true;
  }
  return false;
}

// Makes every missing folder of the relative `path` beneath the existing
// folder `base` with mode 0700 (umask applies), walking down with
// directory descriptors.
status_t make_folders(const std::string& base, const std::string& path) {
  BPrivate::UniqueFd dir(
      ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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

// The settings folder this process last found or made. Found again
// missing, it was removed while the process ran (by the process itself,
// say, removing the folder it was asked to): making it again would undo
// that removal and leave a folder where the caller saw it go.
std::mutex gSeenLock;
std::string gSeen;

}  // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt,
                        BVolume* volume) {
  if (!path || volume) return B_BAD_VALUE;
  if (which != B_COMMON_SETTINGS_DIRECTORY) return B_BAD_VALUE;
  // The settings folder is made whenever it is missing, asked or not:
  // the XDG rules want a program that writes there to make it (mode
  // 0700), and a fresh account has none yet.
  (void)createIt;
  SettingsPlace place;
  if (!settings_place(&place)) return B_ENTRY_NOT_FOUND;
  const std::string folder = place.Path();
  std::lock_guard<std::mutex> hold(gSeenLock);
  struct stat st;
  if (folder == gSeen && ::stat(folder.c_str(), &st) != 0 && errno == ENOENT)
    return B_ENTRY_NOT_FOUND;
  if (status_t status = make_folders(place.base, place.below); status != B_OK)
    return status;
  if (::stat(folder.c_str(), &st) != 0)
    return BPrivate::status_for_last_errno();
  if (!S_ISDIR(st.st_mode)) return B_NOT_A_DIRECTORY;
  gSeen = folder;
  BPrivate::NoteSettingsFolder(st.st_dev, st.st_ino);
  return path->SetTo(folder.c_str());
}
