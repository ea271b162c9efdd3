// A scratch folder for one test, removed with everything in it at the
// end, with small makers for files, folders, links and deep or wide
// trees, and the few file helpers tests use on paths of their own.
#pragma once

#include <string>

namespace qdtest {

class TempTree {
 public:
  // Under $TMPDIR when that is an absolute path, else /tmp. A folder
  // that cannot be made throws: no test can go on without it.
  TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree();

  const std::string& Root() const { return fRoot; }
  // `relative` below the root; the root itself for "".
  std::string Path(const std::string& relative = "") const;
  std::string operator/(const std::string& relative) const {
    return Path(relative);
  }

  // The makers throw when the file system refuses, naming what failed.
  void File(const std::string& relative, const std::string& content = "");
  void Folder(const std::string& relative);
  void Link(const std::string& relative, const std::string& target);
  // `depth` folders nested under `relative` (itself the first), each
  // named "d", and a file `bottom` in the last one unless it is empty.
  // Made through descriptors, so the depth is not limited by PATH_MAX.
  void Deep(const std::string& relative, int depth,
            const std::string& bottom = "");
  // A folder holding `folders` folders of `files` empty files each.
  void Wide(const std::string& relative, int folders, int files);

  // lstat: the entry itself exists (a dangling link too).
  bool Exists(const std::string& relative) const;
  std::string Read(const std::string& relative) const;
  // Entries at and beneath `relative`, or 0 when it is gone.
  long Count(const std::string& relative) const;

 private:
  std::string fRoot;
};

// Removes `path` with everything beneath it, through descriptors and
// never through a link.
void RemoveTree(const std::string& path);

// Whole-file helpers on any path; WriteFile and ReadFile say nothing
// when the file system refuses (a test looks at the result).
void WriteFile(const std::string& path, const std::string& text = "x");
std::string ReadFile(const std::string& path);
bool Lexists(const std::string& path);

}  // namespace qdtest
