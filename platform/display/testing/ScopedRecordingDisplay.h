// ScopedRecordingDisplay: installs a RecordingDisplay as the process's
// display for one test and puts the previous display back at the end.
// Windows must be gone before it ends.
#pragma once

#include "RecordingDisplay.h"

#include <memory>

namespace BPrivate {

class ScopedRecordingDisplay {
 public:
  explicit ScopedRecordingDisplay(
      RecordingDisplay::Mode mode = RecordingDisplay::Mode::kEveryChange);
  ~ScopedRecordingDisplay();
  ScopedRecordingDisplay(const ScopedRecordingDisplay&) = delete;
  ScopedRecordingDisplay& operator=(const ScopedRecordingDisplay&) = delete;

  RecordingDisplay& operator*() const { return *fDisplay; }
  RecordingDisplay* operator->() const { return fDisplay; }

 private:
  RecordingDisplay* fDisplay;  // owned by the process's display slot
  std::unique_ptr<Display> fPrevious;
};

}  // namespace BPrivate
