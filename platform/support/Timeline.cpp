#include "support/Timeline.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace BPrivate {
namespace {

// Opened while the layer loads, before any thread of ours exists, and
// never closed, so that landmarks of the very end still find it. Until
// then (another file's static constructor) the timeline is off.
int sTimeline = -1;

struct Opener {
  Opener() {
    const char* path = std::getenv("BE_TIMELINE");
    if (path == nullptr || *path == '\0') return;
    sTimeline = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    NoteLandmark("layer loaded");
  }
} sOpener;

}  // namespace

bool TimelineOn() { return sTimeline >= 0; }

void NoteLandmark(const char* what, const char* detail) {
  if (sTimeline < 0) return;
  struct timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  char line[256];
  int length = std::snprintf(line, sizeof line, "%lld.%09ld %s%s%s\n",
                             static_cast<long long>(now.tv_sec), now.tv_nsec,
                             what, detail != nullptr ? " " : "",
                             detail != nullptr ? detail : "");
  if (length <= 0) return;
  if (static_cast<size_t>(length) >= sizeof line) {
    length = sizeof line;
    line[sizeof line - 1] = '\n';
  }
  // A failed write loses a landmark, which the reader notices.
  [[maybe_unused]] ssize_t written =
      ::write(sTimeline, line, static_cast<size_t>(length));
}

}  // namespace BPrivate
