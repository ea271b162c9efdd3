// A stand-in for a file system that fails every open of one file with
// EIO (as a FUSE file system whose open handler errs does), preloaded
// into a program under test: QD_FAIL_OPEN names the file's leaf. Looks
// at the node (O_PATH) still work, as they do there, since they never
// reach the file system's open.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

bool Fails(const char* path, int flags) {
  const char* leaf = std::getenv("QD_FAIL_OPEN");
  if (leaf == nullptr || *leaf == '\0' || path == nullptr || (flags & O_PATH))
    return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, leaf) == 0;
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

// The C library's own function `name`.
template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int Failed() {
  errno = EIO;
  return -1;
}

}  // namespace

// The mode argument, there only when the flags make a file.
#define QD_MODE_ARGUMENT(flags, mode)                               \
  mode_t mode = 0;                                                  \
  if ((flags) & (O_CREAT | O_TMPFILE)) {                            \
    va_list arguments;                                              \
    va_start(arguments, flags);                                     \
    mode = va_arg(arguments, mode_t);                               \
    va_end(arguments);                                              \
  }

extern "C" {

int open(const char* path, int flags, ...) {
  QD_MODE_ARGUMENT(flags, mode);
  static const auto real = Real<OpenFunction>("open");
  return Fails(path, flags) ? Failed() : real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  QD_MODE_ARGUMENT(flags, mode);
  static const auto real = Real<OpenFunction>("open64");
  return Fails(path, flags) ? Failed() : real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  QD_MODE_ARGUMENT(flags, mode);
  static const auto real = Real<OpenAtFunction>("openat");
  return Fails(path, flags) ? Failed() : real(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  QD_MODE_ARGUMENT(flags, mode);
  static const auto real = Real<OpenAtFunction>("openat64");
  return Fails(path, flags) ? Failed() : real(folder, path, flags, mode);
}

}  // extern "C"
