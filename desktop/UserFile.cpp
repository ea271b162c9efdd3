#include "UserFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string Why(const std::string& what) { return what + ": " + std::strerror(errno); }

// Makes every missing folder of `folder`, each with mode 0700.
bool MakeFolders(const std::string& folder, std::string* error) {
  for (size_t slash = 1; slash != std::string::npos;) {
    slash = folder.find('/', slash + 1);
    std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = Why("cannot make " + part);
      return false;
    }
  }
  return true;
}

bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool UserFile::Exists() const {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool UserFile::Read(std::string* content, std::string* error) const {
  content->clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = Why("cannot read " + path);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *error = path + ": not a regular file";
    return false;
  }
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = Why("cannot read " + path);
      close(fd);
      return false;
    }
    if (n == 0) break;
    content->append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool UserFile::Replace(const std::string& content, mode_t newMode,
                       std::string* error) const {
  std::string target = path;
  char resolved[PATH_MAX];
  struct stat st;
  bool exists = stat(path.c_str(), &st) == 0;
  if (exists && realpath(path.c_str(), resolved) != nullptr) target = resolved;
  mode_t mode = exists ? (st.st_mode & 07777) : newMode;
  std::string folder = target.substr(0, target.rfind('/'));
  std::string leaf = target.substr(target.rfind('/') + 1);
  if (!exists && !MakeFolders(folder, error)) return false;

  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    *error = Why("cannot open " + folder);
    return false;
  }
  std::string temp = "." + leaf + ".new-" + std::to_string(getpid());
  int fd = openat(dir, temp.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && WriteAll(fd, content) && fchmod(fd, mode) == 0 &&
            fsync(fd) == 0;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok) ok = renameat(dir, temp.c_str(), dir, leaf.c_str()) == 0;
  if (!ok) {
    *error = Why("cannot write " + target);
    if (fd >= 0) unlinkat(dir, temp.c_str(), 0);
  }
  close(dir);
  return ok;
}

bool UserFile::Remove(std::string* error) const {
  if (unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  *error = Why("cannot remove " + path);
  return false;
}
