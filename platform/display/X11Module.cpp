// OpenX11Display: the X11 display, from libbe-x11.so in libbe's own
// folder. The module is loaded the first time an X11 display is opened,
// so a process on any other display never loads Xlib and the libraries
// behind it, and it stays loaded to the end: the display's thread runs
// its code until the process exits.
#include "display/Displays.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>

namespace BPrivate {
namespace {

using Opener = Display* (*)(std::string* error, bool* fault);

// The module beside the file that holds this code, whatever folder that
// is (a build, an installation, a moved prefix).
Opener LoadModule(std::string* error) {
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&LoadModule), &self) == 0 ||
      self.dli_fname == nullptr || std::strchr(self.dli_fname, '/') == nullptr) {
    *error = "cannot tell which folder libbe was loaded from";
    return nullptr;
  }
  std::string path = self.dli_fname;
  path.erase(path.rfind('/') + 1);
  path += "libbe-x11.so";
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* why = ::dlerror();
    *error = why != nullptr ? why : "cannot load " + path;
    return nullptr;
  }
  void* entry = ::dlsym(module, kX11ModuleEntry);
  if (entry == nullptr) {
    *error = path + " has no " + kX11ModuleEntry;
    return nullptr;
  }
  return reinterpret_cast<Opener>(entry);
}

}  // namespace

std::unique_ptr<Display> OpenX11Display(std::string* error, bool* fault) {
  std::string ignoredError;
  bool ignoredFault;
  if (error == nullptr) error = &ignoredError;
  if (fault == nullptr) fault = &ignoredFault;
  static std::once_flag loaded;
  static Opener opener = nullptr;
  static std::string loadError;
  std::call_once(loaded, [] { opener = LoadModule(&loadError); });
  if (opener == nullptr) {
    // A broken installation, worth saying wherever X11 is tried.
    *fault = true;
    *error = loadError;
    return nullptr;
  }
  return std::unique_ptr<Display>(opener(error, fault));
}

}  // namespace BPrivate
