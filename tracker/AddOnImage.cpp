#include "AddOnImage.h"

#include "Printable.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

AddOnImage::~AddOnImage() { Unload(); }

std::vector<std::string> AddOnImage::SearchFolders() {
  std::vector<std::string> folders;
  folders.push_back(QD_BUILD_ADDON_DIR);
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (data != nullptr && data[0] == '/')
    folders.push_back(std::string(data) + "/be/add-ons/Tracker");
  else if (home != nullptr && home[0] == '/')
    folders.push_back(std::string(home) + "/.local/share/be/add-ons/Tracker");
  folders.push_back(QD_INSTALL_ADDON_DIR);
  return folders;
}

bool AddOnImage::Load(const std::string& addOn, std::string* error) {
  Unload();
  std::string file = addOn;
  if (addOn.empty()) {
    *error = "the add-on name is empty";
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
      *error = Printable(addOn) + ": no such add-on in the add-on folders";
      return false;
    }
  } else if (!IsFile(addOn)) {
    *error = Printable(addOn) + ": no such add-on file";
    return false;
  }

  fHandle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (fHandle == nullptr) {
    const char* why = dlerror();
    *error = Printable(file) + ": cannot load the add-on: " +
             Printable(why != nullptr ? why : "unknown reason");
    return false;
  }
  void* symbol = dlsym(fHandle, "process_refs");
  if (symbol == nullptr) {
    *error = Printable(file) + ": the add-on has no process_refs";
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
