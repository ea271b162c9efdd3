// Test helper: a scratch folder removed with everything in it at the end
// of the test, with small makers for files, folders, links and deep trees.
#pragma once

#include <string>

class TempTree {
 public:
  TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;
  ~TempTree();

  const std::string& Root() const { return fRoot; }
  std::string Path(const std::string& relative) const;

  void File(const std::string& relative, const std::string& content = "");
  void Folder(const std::string& relative);
  void Link(const std::string& relative, const std::string& target);
  // `depth` folders nested under `relative` (itself the first), each
  // named "d", made through descriptors so the depth is not limited by
  // PATH_MAX.
  void Deep(const std::string& relative, int depth);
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

// Removes `path` with everything beneath it, through descriptors.
void RemoveTree(const std::string& path);
