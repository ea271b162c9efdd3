// Text in any script under a private Xvfb: every character of a name is
// drawn from a font that has it, never as the missing-glyph box.
//
// gtest first: Xlib's macros (None) would break its headers.
#include <gtest/gtest.h>

#include <algorithm>

#include "XvfbServer.h"
#include "display/CharacterWidth.h"
#include "support/SafeText.h"
#include "display/x11/X11Fonts.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace BPrivate {
namespace {

using qdtest::XvfbServer;

// A code point in the last private-use plane: no installed font has it,
// so it draws as the missing-glyph box.
constexpr const char* kNoFontHasIt = "\U0010FFFD";

class X11FontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    fServer = XvfbServer::Start(false, &error);
    ASSERT_NE(fServer, nullptr) << error;
    fDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(fDisplay, nullptr);
    fFonts = X11Fonts::Open(fDisplay, DefaultScreen(fDisplay), 22, &error);
    ASSERT_NE(fFonts, nullptr) << error;
  }

  void TearDown() override {
    fFonts.reset();
    if (fDisplay != nullptr) XCloseDisplay(fDisplay);
    fServer.reset();
  }

  // The pixels `text` draws as, black on white, one bit per pixel.
  std::vector<bool> Picture(const std::string& text) {
    constexpr int kSide = 64;
    const int screen = DefaultScreen(fDisplay);
    Visual* visual = DefaultVisual(fDisplay, screen);
    Colormap colormap = DefaultColormap(fDisplay, screen);
    Pixmap pixmap =
        XCreatePixmap(fDisplay, RootWindow(fDisplay, screen), kSide, kSide,
                      static_cast<unsigned>(DefaultDepth(fDisplay, screen)));
    XftDraw* draw = XftDrawCreate(fDisplay, pixmap, visual, colormap);
    XftColor white{}, black{};
    XRenderColor whiteValue{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    XRenderColor blackValue{0, 0, 0, 0xFFFF};
    XftColorAllocValue(fDisplay, visual, colormap, &whiteValue, &white);
    XftColorAllocValue(fDisplay, visual, colormap, &blackValue, &black);
    XftDrawRect(draw, &white, 0, 0, kSide, kSide);
    fFonts->Draw(draw, black, 8, 40, text);
    XImage* image =
        XGetImage(fDisplay, pixmap, 0, 0, kSide, kSide, AllPlanes, ZPixmap);
    std::vector<bool> bits;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        bits.push_back((XGetPixel(image, x, y) & 0xFF) < 0x80);
    XDestroyImage(image);
    XftColorFree(fDisplay, visual, colormap, &white);
    XftColorFree(fDisplay, visual, colormap, &black);
    XftDrawDestroy(draw);
    XFreePixmap(fDisplay, pixmap);
    return bits;
  }

  std::unique_ptr<XvfbServer> fServer;
  ::Display* fDisplay = nullptr;
  std::unique_ptr<X11Fonts> fFonts;
};

TEST_F(X11FontsTest, EveryCharacterOfANameInAnyScriptHasItsGlyph) {
  const std::vector<bool> box = Picture(kNoFontHasIt);
  const std::vector<bool> blank = Picture(" ");
  ASSERT_NE(box, blank) << "the missing glyph draws as nothing";
  for (const char* name :
       {"Ein_sehr_langer_Dateiname.txt", "\u4e2d\u6587\u5b57\u7b26.txt",
        "\u0645\u0644\u0641.txt", "\u0928\u092E\u0938\u094D\u0924\u0947",
        "\U0001F680\u2615.txt"}) {
    const std::string safe = Sanitize(name);
    for (size_t at = 0; at < safe.size();) {
      const size_t begin = at;
      const char32_t c = NextCodePoint(safe, &at);
      const std::string one = safe.substr(begin, at - begin);
      SCOPED_TRACE(std::string(name) + ": U+" + std::to_string(c));
      EXPECT_TRUE(XftCharExists(fDisplay, fFonts->FontFor(c), c));
      // Marks draw nothing of their own alone; the others draw a glyph.
      const std::vector<bool> drawn = Picture(one);
      EXPECT_NE(drawn, box);
      if (c != ' ' && CodePointColumns(c) > 0) {
        EXPECT_NE(drawn, blank);
      }
    }
    // A whole name is as wide as its characters drawn apart, and the
    // same the second time (from the cache).
    const int width = fFonts->Width(safe);
    EXPECT_GT(width, 0);
    EXPECT_EQ(fFonts->Width(safe), width);
  }
}

// The glyph indices of a line, left to right as drawn, and the fonts
// they are drawn in.
struct Drawn {
  std::vector<unsigned> glyphs;
  std::vector<XftFont*> fonts;
};
Drawn GlyphsOf(X11Fonts& fonts, const std::string& safe) {
  Drawn drawn;
  int x = -1;
  for (const X11Fonts::GlyphRun& run : fonts.Glyphs(safe)) {
    for (const XftGlyphSpec& glyph : run.glyphs) {
      drawn.glyphs.push_back(glyph.glyph);
      drawn.fonts.push_back(run.font);
      EXPECT_GE(glyph.x, x) << "glyphs are placed left to right";
      x = glyph.x;
    }
  }
  return drawn;
}

TEST_F(X11FontsTest, LettersAreShapedAsTheirScriptJoinsThem) {
  // Meem, lam, feh: initial, medial and final forms, the first on the
  // right; their presentation forms in the font are the shaped glyphs.
  XftFont* arabic = fFonts->FontFor(0x0645);
  const auto glyph = [&](XftFont* font, char32_t c) {
    return XftCharIndex(fDisplay, font, c);
  };
  Drawn joined = GlyphsOf(*fFonts, "ملف");
  EXPECT_EQ(joined.glyphs,
            (std::vector<unsigned>{glyph(arabic, 0xFED2), glyph(arabic, 0xFEE0),
                                   glyph(arabic, 0xFEE3)}))
      << "isolated forms would be " << glyph(arabic, 0x0641) << ", "
      << glyph(arabic, 0x0644) << ", " << glyph(arabic, 0x0645);

  // Sa, virama, ta, vowel sign e: one conjunct, the virama not drawn,
  // and no cut inside it.
  const std::string namaste = "नमस्ते";
  XftFont* devanagari = fFonts->FontFor(0x0938);
  Drawn conjunct = GlyphsOf(*fFonts, namaste);
  EXPECT_LT(conjunct.glyphs.size(), 6u);
  for (unsigned g : conjunct.glyphs)
    EXPECT_NE(g, glyph(devanagari, 0x094D)) << "a visible virama";
  EXPECT_EQ(fFonts->Cuts(namaste), (std::vector<size_t>{0, 3, 6, 18}));

  // In a right-to-left line, digits keep their order and the brackets
  // around them mirror: "(2)" is seen at the far left.
  XftFont* plain = fFonts->Plain();
  Drawn mirrored = GlyphsOf(*fFonts, "ملف (2)");
  ASSERT_GE(mirrored.glyphs.size(), 3u);
  EXPECT_EQ(std::vector<unsigned>(mirrored.glyphs.begin(),
                                  mirrored.glyphs.begin() + 3),
            (std::vector<unsigned>{glyph(plain, '('), glyph(plain, '2'),
                                   glyph(plain, ')')}));
}

TEST_F(X11FontsTest, ACharacterNoFontHasFallsBackToThePlainFont) {
  EXPECT_EQ(fFonts->FontFor(0x10FFFD), fFonts->Plain());
  EXPECT_EQ(fFonts->FontFor('a'), fFonts->Plain());
}

// A name set apart in the question: its marks draw as nothing and take
// no width, and the name's glyphs come in the order they take alone, as
// in the progress window's label; without the marks a left-to-right
// question would pull its digits and Latin words out of that order.
TEST_F(X11FontsTest, ANameSetApartInTheQuestionIsDrawnAsItsLabelIs) {
  EXPECT_EQ(Picture("x\u2068y\u2069"), Picture("xy"));
  EXPECT_EQ(fFonts->Width("x\u2068y\u2069"), fFonts->Width("xy"));
  const auto contains = [](const std::vector<unsigned>& all,
                           const std::vector<unsigned>& part) {
    return std::search(all.begin(), all.end(), part.begin(), part.end()) !=
           all.end();
  };
  for (const char* name :
       {"2024 \u05d3\u05d5\u05d7 \u05e9\u05e0\u05ea\u05d9 final.txt",
        "\u0645\u0644\u0641 2 (copy).txt"}) {
    SCOPED_TRACE(name);
    const std::vector<unsigned> label = GlyphsOf(*fFonts, name).glyphs;
    const std::string question = "Are you sure you want to remove ";
    EXPECT_TRUE(contains(
        GlyphsOf(*fFonts, question + "\u2068" + name + "\u2069?").glyphs,
        label));
    EXPECT_FALSE(contains(GlyphsOf(*fFonts, question + name + "?").glyphs,
                          label));
  }
}

}  // namespace
}  // namespace BPrivate
