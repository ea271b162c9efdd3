#include "AddOnImage.h"

#include "support/SafeText.h"
#include "support/Translation.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

using BPrivate::Formatted;
using BPrivate::Printable;

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

AddOnImage::~AddOnImage() { Unload(); }

std::string AddOnImage::InstalledFolder() {
  // The kernel's name for our file has every link resolved, so a host
  // reached through a symbolic link still finds its own installation.
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return std::string();
  std::string folder(self, static_cast<size_t>(n));
  folder.erase(folder.rfind('/'));
  // QD_ADDON_DIR_FROM_BIN climbs out of bin/ with "..": take those steps
  // on the string, which is safe on a path without links in it.
  std::string rest = QD_ADDON_DIR_FROM_BIN;
  size_t slash;
  while (rest.compare(0, 3, "../") == 0 &&
         (slash = folder.rfind('/')) != std::string::npos && slash > 0) {
    folder.erase(slash);
    rest.erase(0, 3);
  }
  return folder + "/" + rest;
}

std::vector<std::string> AddOnImage::SearchFolders() {
  std::vector<std::string> folders;
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
  if (data != nullptr && data[0] == '/')
    folders.push_back(std::string(data) + "/be/add-ons/Tracker");
  else if (home != nullptr && home[0] == '/')
    folders.push_back(std::string(home) + "/.local/share/be/add-ons/Tracker");
  std::string installed = InstalledFolder();
  if (!installed.empty()) folders.push_back(installed);
  return folders;
}

bool AddOnImage::Load(const std::string& addOn, std::string* error) {
  Unload();
  std::string file = addOn;
  if (addOn.empty()) {
    *error = _("the add-on name is empty");
    return false;
  }
  if (addOn.find('/') == std::string::npos) {
    file.clear();
    for (const std::string& folder : SearchFolders()) {
      if (IsFile(folder + "/" + addOn)) {
        file = folder + "/" + addOn;
        break;
      }
    }
    if (file.empty()) {
      *error = Formatted(_("%s: no such add-on in the add-on folders"),
                         Printable(addOn));
      return false;
    }
  } else if (!IsFile(addOn)) {
    *error = Formatted(_("%s: no such add-on file"), Printable(addOn));
    return false;
  }

  fHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (fHandle == nullptr) {
    const char* why = dlerror();
    // TRANSLATORS: the add-on's file, and the loader's words for why.
    *error = Formatted(_("%s: cannot load the add-on: %s"), Printable(file),
                       Printable(why != nullptr ? why : _("unknown reason")));
    return false;
  }
  void* symbol = dlsym(fHandle, "process_refs");
  if (symbol == nullptr) {
    *error = Formatted(_("%s: the add-on has no process_refs"),
                       Printable(file));
    Unload();
    return false;
  }
  fProcessRefs = reinterpret_cast<process_refs_func>(symbol);
  return true;
}

void AddOnImage::Unload() {
  if (fHandle != nullptr) dlclose(fHandle);
  fHandle = nullptr;
  fProcessRefs = nullptr;
}
