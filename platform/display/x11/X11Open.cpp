// Opening the X11 display: the connection is made here, on the opening
// thread, so that a failure is reported at once; from then on only the
// display thread uses it.
#include "display/Displays.h"

#include "display/DisplayLoop.h"
#include "display/x11/X11Backend.h"
#include "display/x11/X11Context.h"

namespace BPrivate {

std::unique_ptr<Display> OpenX11Display(std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  std::unique_ptr<DisplayLoop> loop = DisplayLoop::Make(60, error);
  if (loop == nullptr) return nullptr;
  std::unique_ptr<X11Context> context = X11Context::Open(error);
  if (context == nullptr) return nullptr;
  loop->Start(std::make_unique<X11Backend>(std::move(context)));
  return loop;
}

}  // namespace BPrivate
