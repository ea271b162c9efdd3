/*
 * Builds scratch trees on disk and takes them down again. The constructor makes a unique root
 * folder, the makers create entries below it by way of Path, and the destructor hands the root to
 * RemoveTree. Makers report failure by throwing through Check, while removal and counting pass
 * over what they cannot open. Both of those walk a tree by recursion on open folder descriptors,
 * each call owning the descriptor it is given.
 */
#include "TempTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qdtest {

namespace {

void Check(bool ok, const std::string& what) {
  if (!ok) throw std::runtime_error("TempTree: " + what);
}

// Removes everything inside the open folder `fd`, then closes it.
void EmptyAt(int fd) {
  // From here the stream owns fd and closedir closes it; only when fdopendir fails is fd still
  // ours to close.
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return;
  }
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // Without AT_REMOVEDIR this removes files and links, a link itself and not its target, and
    // fails on a folder, which is then opened and emptied below.
    if (unlinkat(dirfd(dir), e->d_name, 0) == 0) continue;
    int child = openat(dirfd(dir), e->d_name,
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (child < 0) continue;
    EmptyAt(child);
    // A folder can be removed only once it is empty, so this follows the recursion.
    unlinkat(dirfd(dir), e->d_name, AT_REMOVEDIR);
  }
  closedir(dir);
}

long CountAt(int fd) {
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return 0;
  }
  long n = 0;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    n++;
    int child = openat(dirfd(dir), e->d_name,
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Only a real folder opens here, so files and links count as one entry. Two files and a folder
    // holding one file give 4.
    if (child >= 0) n += CountAt(child);
  }
  closedir(dir);
  return n;
}

}  // namespace

void RemoveTree(const std::string& path) {
  // Settles a file or a link at once; a folder makes unlink fail and goes on to be emptied.
  if (unlink(path.c_str()) == 0) return;
  int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  EmptyAt(fd);
  rmdir(path.c_str());
}

TempTree::TempTree() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  std::string pattern = base + "/qd-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  fRoot = pattern;
}

TempTree::~TempTree() { RemoveTree(fRoot); }

std::string TempTree::Path(const std::string& relative) const {
  return relative.empty() ? fRoot : fRoot + "/" + relative;
}

void TempTree::File(const std::string& relative, const std::string& content) {
  std::ofstream out(Path(relative), std::ios::binary);
  out << content;
  Check(static_cast<bool>(out), "write " + relative);
}

// The parent must exist and the name must be free: mkdir refuses an existing folder, and this
// throws.
void TempTree::Folder(const std::string& relative) {
  Check(mkdir(Path(relative).c_str(), 0755) == 0, "mkdir " + relative);
}

// The target is stored as given and need not exist; a relative one is resolved from the link's own
// folder.
void TempTree::Link(const std::string& relative, const std::string& target) {
  Check(symlink(target.c_str(), Path(relative).c_str()) == 0,
        "symlink " + relative);
}

void TempTree::Deep(const std::string& relative, int depth,
                    const std::string& bottom) {
  Folder(relative);
  int fd = open(Path(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd >= 0, "open " + relative);
  // Starts at 1 because Folder made the first level: depth 3 gives relative/d/d.
  for (int i = 1; i < depth; i++) {
    Check(mkdirat(fd, "d", 0755) == 0, "mkdirat");
    int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    Check(next >= 0, "openat");
    fd = next;
  }
  if (!bottom.empty()) {
    int file = openat(fd, bottom.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (file >= 0) close(file);
    Check(file >= 0, "create " + bottom);
  }
  close(fd);
}

// Folders are named f0, f1 and on, their files 0, 1 and on. With 3 folders of 2 files, Count on
// the result is 1 + 3 + 6 = 10.
void TempTree::Wide(const std::string& relative, int folders, int files) {
  Folder(relative);
  int top = open(Path(relative).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(top >= 0, "open " + relative);
  for (int d = 0; d < folders; d++) {
    std::string name = "f" + std::to_string(d);
    Check(mkdirat(top, name.c_str(), 0755) == 0, "mkdirat");
    int fd = openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Check(fd >= 0, "openat");
    for (int f = 0; f < files; f++) {
      std::string leaf = std::to_string(f);
      int file = openat(fd, leaf.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      Check(file >= 0, "create");
      close(file);
    }
    close(fd);
  }
  close(top);
}

bool TempTree::Exists(const std::string& relative) const {
  return Lexists(Path(relative));
}

std::string TempTree::Read(const std::string& relative) const {
  return ReadFile(Path(relative));
}

long TempTree::Count(const std::string& relative) const {
  struct stat st;
  if (lstat(Path(relative).c_str(), &st) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) return 1;
  int fd = open(Path(relative).c_str(),
                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return 1 + (fd >= 0 ? CountAt(fd) : 0);
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Lexists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace qdtest
