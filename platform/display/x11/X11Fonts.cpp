#include "display/x11/X11Fonts.h"

#include "display/CharacterWidth.h"
#include "support/SafeText.h"

#include <iterator>

namespace BPrivate {

namespace {

// The platform's plain font: a clear sans, narrow enough that the
// fixed-width captions callers lay out (60 pixels for a short word) fit.
constexpr const char* kPlainNames[] = {
    "DejaVu Sans Condensed",
    "sans-serif:condensed",
    "fixed",
};

// Texts whose runs are kept; past it the cache starts again, so a long
// run through many names holds no more than this.
constexpr size_t kMostLayouts = 512;

const FcChar8* Bytes(std::string_view text) {
  return reinterpret_cast<const FcChar8*>(text.data());
}

}  // namespace

std::unique_ptr<X11Fonts> X11Fonts::Open(::Display* display, int screen,
                                         int pixelSize, std::string* error) {
  for (const char* name : kPlainNames) {
    const std::string asked =
        std::string(name) + ":pixelsize=" + std::to_string(pixelSize);
    FcPattern* pattern = FcNameParse(Bytes(asked));
    if (pattern == nullptr) continue;
    // As XftFontMatch prepares it, kept for sorting the fallbacks alike.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    XftDefaultSubstitute(display, screen, pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* matched = FcFontMatch(nullptr, pattern, &result);
    XftFont* plain =
        matched != nullptr ? XftFontOpenPattern(display, matched) : nullptr;
    if (plain != nullptr)
      return std::unique_ptr<X11Fonts>(new X11Fonts(display, plain, pattern));
    if (matched != nullptr) FcPatternDestroy(matched);
    FcPatternDestroy(pattern);
  }
  *error = "no font can be opened through fontconfig";
  return nullptr;
}

X11Fonts::X11Fonts(::Display* display, XftFont* plain, FcPattern* pattern)
    : fDisplay(display), fPlain(plain), fPattern(pattern) {}

X11Fonts::~X11Fonts() {
  for (XftFont* font : fFallbacks)
    if (font != nullptr) XftFontClose(fDisplay, font);
  XftFontClose(fDisplay, fPlain);
  if (fSorted != nullptr) FcFontSetDestroy(fSorted);
  FcPatternDestroy(fPattern);
}

XftFont* X11Fonts::OpenFallback(size_t index) {
  if (fFallbacks[index] != nullptr) return fFallbacks[index];
  FcPattern* prepared = FcFontRenderPrepare(
      nullptr, fPattern, fSorted->fonts[static_cast<int>(index)]);
  if (prepared == nullptr) return nullptr;
  fFallbacks[index] = XftFontOpenPattern(fDisplay, prepared);
  if (fFallbacks[index] == nullptr) FcPatternDestroy(prepared);
  return fFallbacks[index];
}

XftFont* X11Fonts::FontFor(char32_t c) {
  auto known = fFontOf.find(c);
  if (known != fFontOf.end()) return known->second;
  XftFont* font = fPlain;
  if (!XftCharExists(fDisplay, fPlain, c)) {
    if (!fSortedKnown) {
      // Trimmed: only fonts that add characters to the ones before.
      FcResult result = FcResultNoMatch;
      fSorted = FcFontSort(nullptr, fPattern, FcTrue, nullptr, &result);
      fSortedKnown = true;
      if (fSorted != nullptr)
        fFallbacks.assign(static_cast<size_t>(fSorted->nfont), nullptr);
    }
    for (size_t i = 0; i < fFallbacks.size(); ++i) {
      // The font's coverage as fontconfig knows it: no font is opened
      // for a character it cannot have.
      FcCharSet* covered = nullptr;
      if (FcPatternGetCharSet(fSorted->fonts[i], FC_CHARSET, 0, &covered) !=
              FcResultMatch ||
          !FcCharSetHasChar(covered, c))
        continue;
      XftFont* fallback = OpenFallback(i);
      if (fallback != nullptr && XftCharExists(fDisplay, fallback, c)) {
        font = fallback;
        break;
      }
    }
  }
  fFontOf.emplace(c, font);
  return font;
}

const X11Fonts::Layout& X11Fonts::LayOut(std::string_view safe) {
  std::string key(safe);
  auto known = fLayouts.find(key);
  if (known != fLayouts.end()) return known->second;
  if (fLayouts.size() >= kMostLayouts) fLayouts.clear();
  Layout layout;
  size_t at = 0;
  while (at < safe.size()) {
    const size_t begin = at;
    const char32_t c = NextCodePoint(safe, &at);
    XftFont* font = nullptr;
    // A mark stays in the font of what it marks when that font has it.
    if (!layout.runs.empty() && CodePointColumns(c) == 0 &&
        XftCharExists(fDisplay, layout.runs.back().font, c))
      font = layout.runs.back().font;
    else
      font = FontFor(c);
    if (!layout.runs.empty() && layout.runs.back().font == font)
      layout.runs.back().end = at;
    else
      layout.runs.push_back({font, begin, at, 0});
  }
  for (Run& run : layout.runs) {
    XGlyphInfo extents{};
    const std::string_view piece = safe.substr(run.begin, run.end - run.begin);
    XftTextExtentsUtf8(fDisplay, run.font, Bytes(piece),
                       static_cast<int>(piece.size()), &extents);
    run.width = extents.xOff;
    layout.width += run.width;
  }
  return fLayouts.emplace(std::move(key), std::move(layout)).first->second;
}

int X11Fonts::Width(std::string_view safe) { return LayOut(safe).width; }

void X11Fonts::Draw(XftDraw* draw, const XftColor& color, int x,
                    int baseline, std::string_view safe) {
  for (const Run& run : LayOut(safe).runs) {
    const std::string_view piece = safe.substr(run.begin, run.end - run.begin);
    XftDrawStringUtf8(draw, &color, run.font, x, baseline, Bytes(piece),
                      static_cast<int>(piece.size()));
    x += run.width;
  }
}

}  // namespace BPrivate
