// Holding a removal run part way, for tests that change the tree, send a
// signal or look at a window while the removal is under way: the host's
// record holds the removing thread in a FIFO of the test's once a given
// number of entries went, and lets it go on when the test writes to it.
// Whether the run got there is an event the test waits for (its open
// for writing succeeds once the run opened the FIFO), never a tree big
// enough to still be running.
#pragma once

#include "Wait.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace qdtest {

class RunHold {
 public:
  // The FIFO is made in `folder` (a test's scratch folder).
  RunHold(const std::string& folder, long afterRemovals)
      : fFifo(folder + "/hold.fifo"), fAfter(afterRemovals) {
    ::mkfifo(fFifo.c_str(), 0600);
  }
  RunHold(const RunHold&) = delete;
  RunHold& operator=(const RunHold&) = delete;
  ~RunHold() {
    Release();
    ::unlink(fFifo.c_str());
  }

  // For the run's environment.
  std::vector<std::string> Env() const {
    return {"QD_TEST_HOLD_AFTER_REMOVALS=" + std::to_string(fAfter),
            "QD_TEST_HOLD_FIFO=" + fFifo};
  }

  // Waits until the run is held; false at the wait bound.
  bool AwaitHeld() {
    return WaitUntil(
        [&] {
          fWriter = ::open(fFifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
          return fWriter >= 0;
        },
        "the removal held after " + std::to_string(fAfter) + " removals");
  }

  // Lets the run go on (nothing when it was never held).
  void Release() {
    if (fWriter < 0) return;
    const char byte = 'g';
    while (::write(fWriter, &byte, 1) < 0 && errno == EINTR) {
    }
    ::close(fWriter);
    fWriter = -1;
  }

 private:
  std::string fFifo;
  long fAfter;
  int fWriter = -1;
};

}  // namespace qdtest
