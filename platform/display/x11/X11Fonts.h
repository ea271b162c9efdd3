// X11Fonts: the fonts the X11 display draws text with, and the shaping
// that turns a line of text into glyphs. One plain font, then, for a
// character it lacks, the first font in fontconfig's sorted fallbacks
// for it that has the character, so no character is drawn as a
// missing-glyph box while any installed font has it.
//
// A line is put in the order it is seen in (VisualOrder.h), cut into
// pieces of one direction, one font and one script, and each piece is
// shaped by HarfBuzz on the font's own FreeType face: letters join,
// conjuncts form, marks sit where the font puts them, brackets mirror in
// right-to-left text. Widths, and the places a line may be cut, are
// those of the shaped glyphs, so what is measured is what is drawn.
//
// A fallback is opened the first time a character needs it; the font of
// each character and the glyphs of each line are cached, so a name
// redrawn every frame is not shaped again.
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

struct hb_font_t;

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

  // Glyphs of one font, left to right, each placed from the line's start
  // on its baseline (y grows downwards, as on the screen).
  struct GlyphRun {
    XftFont* font;
    std::vector<XftGlyphSpec> glyphs;
  };

  // Of one line of safe text (see support/SafeText.h): its glyphs as drawn,
  // its advance, where it may be cut (between shaped clusters, as
  // TextWrap.h's TextCuts), and the line drawn from x on the baseline.
  const std::vector<GlyphRun>& Glyphs(std::string_view safe);
  int Width(std::string_view safe);
  std::vector<size_t> Cuts(std::string_view safe);
  void Draw(XftDraw* draw, const XftColor& color, int x, int baseline,
            std::string_view safe);

 private:
  struct Line {
    std::vector<GlyphRun> runs;
    int width = 0;
    std::vector<size_t> cuts;
  };
  struct Shaper {
    FT_Face face = nullptr;  // the face the HarfBuzz font was made on
    hb_font_t* font = nullptr;
  };

  X11Fonts(::Display* display, XftFont* plain, FcPattern* pattern);
  const Line& Shape(std::string_view safe);
  // Appends the glyphs of safe[begin, end), in one font, read in one
  // direction, to `line`; `pen` is the advance so far in 1/64 pixel.
  void ShapePiece(std::string_view safe, size_t begin, size_t end,
                  XftFont* font, bool rightToLeft, unsigned script,
                  long* pen, Line* line);
  XftFont* OpenFallback(size_t index);

  ::Display* fDisplay;
  XftFont* fPlain;
  FcPattern* fPattern;               // what the plain font was asked as
  FcFontSet* fSorted = nullptr;      // fallbacks, best first
  bool fSortedKnown = false;
  std::vector<XftFont*> fFallbacks;  // by index in fSorted, opened lazily
  std::unordered_map<char32_t, XftFont*> fFontOf;
  std::unordered_map<XftFont*, Shaper> fShapers;
  std::unordered_map<std::string, Line> fLines;
};

}  // namespace BPrivate
