#include "display/x11/X11Context.h"

#include "display/x11/X11Connect.h"
#include "support/SafeText.h"

#include <X11/Xresource.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>

// Last: it defines macros (min, max) that would break the standard
// library's headers. It is here for LockDisplay (see MarkLost).
#include <X11/Xlibint.h>

namespace BPrivate {

namespace {

// The plain font's size at the base scale, in pixels.
constexpr int kFontPixels = 11;

// How large the X11 display draws: Xft.dpi from the server's resources
// (what desktops and xrdb set for HiDPI screens) over the 96 that the
// layer's own coordinates are made for. A window's frame and views stay
// in the layer's coordinates; only what goes to the server is scaled.
constexpr double kBaseDpi = 96;
// Beyond these a value is a mistake, not a screen.
constexpr double kLeastDpi = 24;
constexpr double kMostDpi = 960;

// The scale that `resources` (in the form of the RESOURCE_MANAGER
// property; may be null) asks for: Xft.dpi / 96, or 1 when it sets no
// usable value.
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
    const double asked = std::strtod(value.addr, &end);
    if (end != value.addr && asked >= kLeastDpi && asked <= kMostDpi)
      dpi = asked;
  }
  XrmDestroyDatabase(database);
  return dpi / kBaseDpi;
}

double ReadScale(::Display* display) {
  return ScaleFromResources(XResourceManagerString(display));
}

// Xlib's default handler ends the process on any protocol error. A
// window that went away between a request and its reply (a focus on a
// window being unmapped, a window manager that destroyed a frame) is no
// reason to, so errors are dropped.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// Xlib's default for a lost connection prints a line and exits; the
// display says what happened itself, and the process goes on.
int QuietIOError(::Display*) { return 0; }

}  // namespace

// Since libX11 1.8 the exit that follows an IO error is a handler of
// its own per connection; one that returns keeps the process alive, with
// the connection marked broken.
//
// Quirk: libX11 (1.8.4) releases the connection's lock before the exit
// handler, and the Xlib call that met the error releases it again on its
// way out; taking it back here keeps the two balanced.
void X11Context::MarkLost(::Display* display, void* context) {
  static_cast<X11Context*>(context)->fLost = true;
  LockDisplay(display);
}

std::unique_ptr<X11Context> X11Context::Open(std::string* error,
                                             bool* fault) {
  std::unique_ptr<X11Context> context(new X11Context);
  context->fDisplay = ConnectWithin(kServerBound, error, fault);
  if (context->fDisplay == nullptr) return nullptr;
  XSetErrorHandler(IgnoreXError);
  XSetIOErrorHandler(QuietIOError);
  XSetIOErrorExitHandler(context->fDisplay, &X11Context::MarkLost, context.get());
  context->fWatch = ServerWatch::Start(ConnectionNumber(context->fDisplay),
                                       kServerBound, error);
  if (context->fWatch == nullptr) return nullptr;
  {
    // A server that froze just after it took the connection holds the
    // round trips below.
    ServerWatch::Busy busy(*context->fWatch);
    context->fScreen = DefaultScreen(context->fDisplay);
    context->fScale = ReadScale(context->fDisplay);
    context->fFonts = X11Fonts::Open(context->fDisplay, context->fScreen,
                                     context->Px(kFontPixels), error);
    if (context->fFonts != nullptr) {
      context->fGc = XCreateGC(context->fDisplay, context->Root(), 0, nullptr);
      context->fAtoms = X11Atoms::Intern(context->fDisplay);
      XSync(context->fDisplay, False);
    }
  }
  if (context->fLost) {
    *error = NoAnswerWithin(kServerBound);
    return nullptr;
  }
  if (context->fFonts == nullptr) return nullptr;
  return context;
}

X11Context::~X11Context() {
  if (fDisplay == nullptr) return;
  {
    std::optional<ServerWatch::Busy> busy;
    if (fWatch != nullptr) busy.emplace(*fWatch);
    for (auto& [key, color] : fColors)
      XftColorFree(fDisplay, GetVisual(), GetColormap(), &color);
    if (fGc != nullptr) XFreeGC(fDisplay, fGc);
    fFonts.reset();
    XCloseDisplay(fDisplay);
  }
  fWatch.reset();
}

int X11Context::Px(double length) const {
  return static_cast<int>(std::lround(length * fScale));
}

int X11Context::TextWidth(std::string_view text) const {
  return fFonts->Width(Sanitize(text));
}

const XftColor& X11Context::ColorFor(rgb_color color) {
  uint32_t key = (uint32_t{color.red} << 16) | (uint32_t{color.green} << 8) |
                 color.blue;
  auto found = fColors.find(key);
  if (found != fColors.end()) return found->second;
  XRenderColor value;
  value.red = static_cast<unsigned short>(color.red * 257);
  value.green = static_cast<unsigned short>(color.green * 257);
  value.blue = static_cast<unsigned short>(color.blue * 257);
  value.alpha = 0xFFFF;  // view colours are opaque, whatever their alpha
  XftColor allocated{};
  XftColorAllocValue(fDisplay, GetVisual(), GetColormap(), &value,
                     &allocated);
  return fColors.emplace(key, allocated).first->second;
}

}  // namespace BPrivate
