/*
 * Turns the Xft.dpi resource into a drawing scale, parsing the server's resource string into a
 * temporary database and falling back on 1.
 */
#include "display/x11/X11Scale.h"

#include <X11/Xresource.h>

#include <cstdlib>
#include <mutex>

namespace BPrivate {

namespace {

constexpr double kBaseDpi = 96;
// Beyond these a value is a mistake, not a screen.
constexpr double kLeastDpi = 24;
constexpr double kMostDpi = 960;

}  // namespace

double ScaleFromResources(const char* resources) {
  if (resources == nullptr) return 1;
  static std::once_flag initialized;
  std::call_once(initialized, XrmInitialize);
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (database == nullptr) return 1;
  double dpi = kBaseDpi;
  char* type = nullptr;
  XrmValue value{};
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) &&
      value.addr != nullptr) {
    char* end = nullptr;
    // The value belongs to the database, so it is read before that is destroyed.
    const double asked = std::strtod(value.addr, &end);
    // "144" gives 1.5; text without a leading number, NaN and out-of-range values keep 96, so 1.
    if (end != value.addr && asked >= kLeastDpi && asked <= kMostDpi)
      dpi = asked;
  }
  XrmDestroyDatabase(database);
  return dpi / kBaseDpi;
}

double ReadScale(::Display* display) {
  return ScaleFromResources(XResourceManagerString(display));
}

}  // namespace BPrivate
