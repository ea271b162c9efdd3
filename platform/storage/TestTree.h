// Helpers for the storage kit's tests: a temporary folder that cleans up
// after itself, small file-system builders, and the two walks that the
// add-on makes (count, remove contents first), written only with the kit.
#pragma once

#include <Directory.h>
#include <Entry.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace storage_test {

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") +
                          "/storage_test.XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data())) fPath = buffer.data();
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ignored);
  }

  const std::string& Path() const { return fPath; }
  std::string operator/(const std::string& leaf) const {
    return fPath + "/" + leaf;
  }

 private:
  std::string fPath;
};

inline void WriteFile(const std::string& path, const std::string& text = "x") {
  std::ofstream(path) << text;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool Lexists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The entry `path` names (its final link as the link); unset on failure.
inline BEntry EntryFor(const std::string& path) {
  entry_ref ref;
  BEntry entry;
  if (get_ref_for_path(path.c_str(), &ref) == B_OK) entry.SetTo(&ref);
  return entry;
}

// A ref for `leaf` inside the existing folder `folder`, made without
// looking at the leaf (it need not exist).
inline entry_ref RefInside(const std::string& folder, const char* leaf) {
  struct stat st {};
  ::stat(folder.c_str(), &st);
  entry_ref ref(st.st_dev, st.st_ino, leaf);
  if (char* real = ::realpath(folder.c_str(), nullptr)) {
    ref.set_directory_path(real);
    std::free(real);
  }
  return ref;
}

// Counts `entry` and everything beneath it, as the add-on's count does.
inline void CountTree(BEntry* entry, int* count) {
  if (entry->IsDirectory()) {
    BDirectory dir(entry);
    BEntry child;
    while (dir.GetNextEntry(&child) == B_OK) CountTree(&child, count);
  }
  ++*count;
}

// Removes `entry` and everything beneath it, contents first, as the
// add-on's removal does; `visited` gets every leaf name in the order met.
inline void RemoveTree(BEntry* entry, std::vector<std::string>* visited) {
  char name[B_FILE_NAME_LENGTH];
  entry->GetName(name);
  visited->push_back(name);
  if (entry->IsDirectory()) {
    BDirectory dir(entry);
    BEntry child;
    while (dir.GetNextEntry(&child) == B_OK) RemoveTree(&child, visited);
  }
  entry->Remove();
}

// Sets the immutable attribute on `path` for its scope (what chattr +i
// does). Even root cannot unlink an immutable entry or change a folder
// that is immutable. Supported() is false where the file system or the
// container refuses it.
class Immutable {
 public:
  explicit Immutable(const std::string& path)
      : fFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    if (fFd < 0 || ::ioctl(fFd, FS_IOC_GETFLAGS, &fFlags) != 0) return;
    int set = fFlags | FS_IMMUTABLE_FL;
    fSet = ::ioctl(fFd, FS_IOC_SETFLAGS, &set) == 0;
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  ~Immutable() {
    if (fSet) ::ioctl(fFd, FS_IOC_SETFLAGS, &fFlags);
    if (fFd >= 0) ::close(fFd);
  }
  bool Supported() const { return fSet; }

 private:
  int fFd;
  int fFlags = 0;
  bool fSet = false;
};

}  // namespace storage_test
