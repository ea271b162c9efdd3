// Sets this process's soft open-file limit for its scope and puts the
// old one back after, so other tests of the binary run under the limit
// they were given. Test thread only; threads started meanwhile share it.
#pragma once

#include <sys/resource.h>

namespace qdtest {

class FileLimit {
 public:
  // To the hard limit.
  static FileLimit Raised() { return FileLimit(RLIM_INFINITY); }
  // To `soft`, or to the hard limit when that is lower.
  explicit FileLimit(rlim_t soft);
  FileLimit(const FileLimit&) = delete;
  FileLimit& operator=(const FileLimit&) = delete;
  ~FileLimit();

  bool Ok() const { return fOk; }
  // The soft limit in force while this lives.
  rlim_t Current() const { return fSet.rlim_cur; }
  rlim_t Hard() const { return fSet.rlim_max; }

 private:
  struct rlimit fSaved {};
  struct rlimit fSet {};
  bool fOk = false;
};

}  // namespace qdtest
