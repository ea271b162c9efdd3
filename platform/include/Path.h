// BPath: a path string, optionally joined from a directory and a leaf.
#pragma once

#include <SupportDefs.h>

#include <string>

class BPath {
 public:
  BPath();
  BPath(const char* path, const char* leaf = nullptr, bool normalize = false);

  // Joins `leaf` (a relative path) to `path` with one slash. With
  // `normalize`, the result is made absolute and free of ., .. and
  // repeated slashes (lexically; no link is resolved).
  status_t SetTo(const char* path, const char* leaf = nullptr,
                 bool normalize = false);
  status_t Append(const char* leaf, bool normalize = false);
  void Unset();
  status_t InitCheck() const { return fStatus; }

  // Null when not initialised.
  const char* Path() const;
  const char* Leaf() const;

 private:
  std::string fPath;
  status_t fStatus = B_NO_INIT;
};
