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

template <typename Real>
Real Next(const char* name) {
  return reinterpret_cast<Real>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(arguments, mode_t) : 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Fails(path, flags)) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Fails(path, flags)) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Fails(path, flags)) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  return real(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Fails(path, flags)) {
    errno = EIO;
    return -1;
  }
  static auto real = Next<int (*)(int, const char*, int, ...)>("openat64");
  return real(folder, path, flags, mode);
}

}  // extern "C"
