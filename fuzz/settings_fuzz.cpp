// The settings file as the progress window reads it, whatever the file
// holds: opened as a file, unflattened from that stream, its point put to
// a window. Nothing may crash, and the window's frame stays finite and
// within what a display can address.
#include "FuzzTarget.h"

#include <File.h>
#include <Message.h>
#include <Window.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

BWindow* Window() {
  // Built once, never shown: MoveTo needs no thread of the window's own.
  static BWindow* window = [] {
    ::setenv("BE_DISPLAY", "none", 1);
    return new BWindow(BRect(100, 100, 300, 160), "fuzz", B_TITLED_WINDOW,
                       0, B_CURRENT_WORKSPACE);
  }();
  return window;
}

bool Addressable(float value) {
  return std::isfinite(value) && std::fabs(value) <= 32767.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = ::memfd_create("settings", MFD_CLOEXEC);
  Require(fd >= 0);
  Require(::write(fd, data, size) == static_cast<ssize_t>(size));
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  {
    BFile file(path, B_READ_ONLY);
    Require(file.InitCheck() == B_OK);
    BMessage stored;
    status_t status = stored.Unflatten(&file);
    if (status != B_OK) Require(stored.IsEmpty());
    BPoint point;
    if (stored.FindPoint("ProgressWinPoint", &point) == B_OK) {
      BWindow* window = Window();
      window->MoveTo(point);
      BRect frame = window->Frame();
      Require(Addressable(frame.left) && Addressable(frame.right) &&
              Addressable(frame.top) && Addressable(frame.bottom));
      // Moved, never resized (give or take the rounding of a float sum).
      Require(std::fabs(frame.Width() - 200) < 0.01f &&
              std::fabs(frame.Height() - 60) < 0.01f);
    }
  }
  ::close(fd);
  return 0;
}
