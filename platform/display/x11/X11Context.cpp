#include "display/x11/X11Context.h"

#include "display/DisplayText.h"

namespace BPrivate {

namespace {

// The platform's plain font: a clear sans at 11 pixels, narrow enough
// that a word of nine letters and an ellipsis fits a 60-pixel label, as
// layouts made for the platform expect.
constexpr const char* kFontNames[] = {
    "DejaVu Sans Condensed:pixelsize=11",
    "sans-serif:condensed:pixelsize=11",
    "fixed",
};

// Xlib's default handler ends the process on any protocol error. A
// window that went away between a request and its reply (a focus on a
// window being unmapped, a window manager that destroyed a frame) is no
// reason to, so errors are dropped.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

}  // namespace

std::unique_ptr<X11Context> X11Context::Open(std::string* error) {
  std::unique_ptr<X11Context> context(new X11Context);
  context->fDisplay = XOpenDisplay(nullptr);
  if (context->fDisplay == nullptr) {
    const char* name = XDisplayName(nullptr);
    *error = std::string("cannot connect to the X server '") +
             (name != nullptr ? name : "") + "'";
    return nullptr;
  }
  XSetErrorHandler(IgnoreXError);
  context->fScreen = DefaultScreen(context->fDisplay);
  for (const char* name : kFontNames) {
    context->fFont =
        XftFontOpenName(context->fDisplay, context->fScreen, name);
    if (context->fFont != nullptr) break;
  }
  if (context->fFont == nullptr) {
    *error = "no font can be opened through fontconfig";
    return nullptr;
  }
  context->fGc = XCreateGC(context->fDisplay, context->Root(), 0, nullptr);
  context->fAtoms = X11Atoms::Intern(context->fDisplay);
  return context;
}

X11Context::~X11Context() {
  if (fDisplay == nullptr) return;
  for (auto& [key, color] : fColors)
    XftColorFree(fDisplay, GetVisual(), GetColormap(), &color);
  if (fGc != nullptr) XFreeGC(fDisplay, fGc);
  if (fFont != nullptr) XftFontClose(fDisplay, fFont);
  XCloseDisplay(fDisplay);
}

int X11Context::TextWidth(std::string_view text) const {
  std::string clean = Sanitize(text);
  XGlyphInfo extents{};
  XftTextExtentsUtf8(fDisplay, fFont,
                     reinterpret_cast<const FcChar8*>(clean.data()),
                     static_cast<int>(clean.size()), &extents);
  return extents.xOff;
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
