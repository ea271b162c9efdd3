#include "FileLimit.h"

#include <algorithm>

namespace qdtest {

// RLIM_INFINITY is the largest rlim_t, so the minimum also reads "the
// hard limit" for Raised().
FileLimit::FileLimit(rlim_t soft) {
  if (getrlimit(RLIMIT_NOFILE, &fSaved) != 0) return;
  fSet = fSaved;
  fSet.rlim_cur = std::min(soft, fSaved.rlim_max);
  fOk = setrlimit(RLIMIT_NOFILE, &fSet) == 0;
}

FileLimit::~FileLimit() {
  if (fOk) setrlimit(RLIMIT_NOFILE, &fSaved);
}

}  // namespace qdtest
