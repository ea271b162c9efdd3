/*
 * Swaps a recording display into the process's display slot and hands the previous one back on
 * destruction.
 */
#include "ScopedRecordingDisplay.h"

namespace BPrivate {

ScopedRecordingDisplay::ScopedRecordingDisplay(RecordingDisplay::Mode mode) {
  auto display = std::make_unique<RecordingDisplay>(mode);
  // Taken before the move below, which leaves `display` empty.
  fDisplay = display.get();
  fPrevious = SetDisplay(std::move(display));
}

ScopedRecordingDisplay::~ScopedRecordingDisplay() {
  SetDisplay(std::move(fPrevious));
}

}  // namespace BPrivate
