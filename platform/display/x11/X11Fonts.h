// X11Fonts: the fonts the X11 display draws text with. One plain font,
// then, for a character it lacks, the first font in fontconfig's sorted
// fallbacks for it that has the character, so no character is drawn as
// a missing-glyph box while any installed font has it.
//
// A fallback is opened the first time a character needs it; the font of
// each character and the runs of each text are cached, so a name redrawn
// every frame is not matched again. Text is drawn without shaping:
// joined scripts show their isolated forms.
//
// Threading: display thread only (Xft is not thread-safe).
#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace BPrivate {

class X11Fonts {
 public:
  // Null with a one-line reason when not even the plain font opens.
  // `pixelSize` is the plain font's size in pixels.
  static std::unique_ptr<X11Fonts> Open(::Display* display, int screen,
                                        int pixelSize, std::string* error);
  ~X11Fonts();
  X11Fonts(const X11Fonts&) = delete;
  X11Fonts& operator=(const X11Fonts&) = delete;

  // The plain font: its metrics set every line's height.
  XftFont* Plain() const { return fPlain; }

  // The font `c` is drawn with: the plain font when it has it or when no
  // font does.
  XftFont* FontFor(char32_t c);

  // Safe text (Sanitize, support/SafeText.h): its advance, and drawn
  // from x on the baseline.
  int Width(std::string_view safe);
  void Draw(XftDraw* draw, const XftColor& color, int x, int baseline,
            std::string_view safe);

 private:
  struct Run {
    XftFont* font;
    size_t begin, end;  // bytes of the text
    int width;
  };
  struct Layout {
    std::vector<Run> runs;
    int width = 0;
  };

  X11Fonts(::Display* display, XftFont* plain, FcPattern* pattern);
  const Layout& LayOut(std::string_view safe);
  XftFont* OpenFallback(size_t index);

  ::Display* fDisplay;
  XftFont* fPlain;
  FcPattern* fPattern;               // what the plain font was asked as
  FcFontSet* fSorted = nullptr;      // fallbacks, best first
  bool fSortedKnown = false;
  std::vector<XftFont*> fFallbacks;  // by index in fSorted, opened lazily
  std::unordered_map<char32_t, XftFont*> fFontOf;
  std::unordered_map<std::string, Layout> fLayouts;
};

}  // namespace BPrivate
