#include "display/x11/X11Fonts.h"
#include "support/Translation.h"

#include "display/CharacterWidth.h"
#include "support/SafeText.h"
#include "display/TextWrap.h"
#include "display/x11/VisualOrder.h"

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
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

// Lines whose glyphs are kept; past it the cache starts again, so a long
// run through many names holds no more than this.
constexpr size_t kMostLines = 512;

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
  *error = _("no font can be opened through fontconfig");
  return nullptr;
}

X11Fonts::X11Fonts(::Display* display, XftFont* plain, FcPattern* pattern)
    : fDisplay(display), fPlain(plain), fPattern(pattern) {}

X11Fonts::~X11Fonts() {
  // Each HarfBuzz font holds a reference on its face: gone before the
  // fonts that own the faces.
  for (auto& [font, shaper] : fShapers) hb_font_destroy(shaper.font);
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

void X11Fonts::ShapePiece(std::string_view safe, size_t begin, size_t end,
                          XftFont* font, bool rightToLeft, unsigned script,
                          long* pen, Line* line) {
  GlyphRun run{font, {}};
  const auto place = [&](unsigned glyph, long x, long y, long advance,
                         size_t cluster) {
    run.glyphs.push_back({glyph, static_cast<short>((*pen + x + 32) >> 6),
                          static_cast<short>(-((y + 32) >> 6))});
    *pen += advance;
    line->cuts.push_back(cluster);
  };
  FT_Face face = XftLockFace(font);
  if (face == nullptr) {
    // A font without a FreeType face (none that fontconfig lists): its
    // glyphs one by one, as the font maps the characters.
    for (size_t at = begin; at < end;) {
      const size_t cluster = at;
      if (IsIsolateMark(NextCodePoint(safe, &at))) continue;
      at = cluster;
      FT_UInt glyph = XftCharIndex(fDisplay, font, NextCodePoint(safe, &at));
      XGlyphInfo extents{};
      XftGlyphExtents(fDisplay, font, &glyph, 1, &extents);
      place(glyph, 0, 0, long{extents.xOff} * 64, cluster);
    }
  } else {
    Shaper& shaper = fShapers[font];
    if (shaper.face != face) {
      // Xft may have let the face go and opened it anew.
      if (shaper.font != nullptr) hb_font_destroy(shaper.font);
      shaper = {face, hb_ft_font_create_referenced(face)};
    }
    // The face is shared by every size of the font: take this one's.
    hb_ft_font_changed(shaper.font);
    hb_buffer_t* buffer = hb_buffer_create();
    // The whole line is the context, so a letter at a piece's edge
    // takes the form its neighbours give it.
    hb_buffer_add_utf8(buffer, safe.data(), static_cast<int>(safe.size()),
                       static_cast<unsigned>(begin),
                       static_cast<int>(end - begin));
    hb_buffer_set_direction(buffer,
                            rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, static_cast<hb_script_t>(script));
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_shape(shaper.font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* at =
        hb_buffer_get_glyph_positions(buffer, nullptr);
    for (unsigned i = 0; i < count; ++i)
      place(info[i].codepoint, at[i].x_offset, at[i].y_offset,
            at[i].x_advance, info[i].cluster);
    hb_buffer_destroy(buffer);
    XftUnlockFace(font);
  }
  if (!run.glyphs.empty()) line->runs.push_back(std::move(run));
}

const X11Fonts::Line& X11Fonts::Shape(std::string_view safe) {
  std::string key(safe);
  auto known = fLines.find(key);
  if (known != fLines.end()) return known->second;
  if (fLines.size() >= kMostLines) fLines.clear();

  // Each code point's font and script; a mark stays in the font of what
  // it marks when that font has it, and a character of no script of its
  // own (spaces, digits, marks) goes with the one before.
  struct Piece {
    size_t begin, end;
    XftFont* font;
    hb_script_t script;
  };
  std::vector<Piece> points;
  std::vector<size_t> joined;  // after a virama: inside a conjunct
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  for (size_t at = 0; at < safe.size();) {
    const size_t begin = at;
    const char32_t c = NextCodePoint(safe, &at);
    if (hb_unicode_combining_class(unicode, c) ==
        HB_UNICODE_COMBINING_CLASS_VIRAMA)
      joined.push_back(at);
    XftFont* font = nullptr;
    // An isolate's marks are never drawn (HarfBuzz hides them), so they
    // go with what is before them and split no piece of one font.
    if (!points.empty() &&
        (IsIsolateMark(c) || (CodePointColumns(c) == 0 &&
                              XftCharExists(fDisplay, points.back().font, c))))
      font = points.back().font;
    else
      font = FontFor(c);
    hb_script_t script = hb_unicode_script(unicode, c);
    if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
        script == HB_SCRIPT_UNKNOWN)
      script = points.empty() ? HB_SCRIPT_COMMON : points.back().script;
    points.push_back({begin, at, font, script});
  }

  Line line;
  long pen = 0;  // in 1/64 pixel, as HarfBuzz and FreeType count
  for (const BidiRun& run : VisualRuns(safe)) {
    // The run's pieces of one font and one script, in reading order.
    std::vector<Piece> pieces;
    for (const Piece& point : points) {
      if (point.begin < run.begin || point.begin >= run.end) continue;
      if (!pieces.empty() && pieces.back().font == point.font &&
          pieces.back().script == point.script)
        pieces.back().end = point.end;
      else
        pieces.push_back(point);
    }
    if (run.RightToLeft()) std::reverse(pieces.begin(), pieces.end());
    for (const Piece& piece : pieces)
      ShapePiece(safe, piece.begin, piece.end, piece.font, run.RightToLeft(),
                 piece.script, &pen, &line);
  }
  line.width = static_cast<int>((pen + 32) >> 6);

  // A cut goes between clusters, never inside a character, and never
  // between a virama and the consonant it joins: HarfBuzz gives the
  // half form and the consonant clusters of their own, but a line cut
  // there would show the virama.
  line.cuts.push_back(0);
  std::sort(line.cuts.begin(), line.cuts.end());
  line.cuts.erase(std::unique(line.cuts.begin(), line.cuts.end()),
                  line.cuts.end());
  std::vector<size_t> between = CharacterCuts(safe), cuts, allowed;
  std::set_intersection(line.cuts.begin(), line.cuts.end(), between.begin(),
                        between.end(), std::back_inserter(allowed));
  std::set_difference(allowed.begin(), allowed.end(), joined.begin(),
                      joined.end(), std::back_inserter(cuts));
  cuts.push_back(safe.size());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  line.cuts = std::move(cuts);
  return fLines.emplace(std::move(key), std::move(line)).first->second;
}

const std::vector<X11Fonts::GlyphRun>& X11Fonts::Glyphs(std::string_view safe) {
  return Shape(safe).runs;
}

int X11Fonts::Width(std::string_view safe) { return Shape(safe).width; }

std::vector<size_t> X11Fonts::Cuts(std::string_view safe) {
  return Shape(safe).cuts;
}

void X11Fonts::Draw(XftDraw* draw, const XftColor& color, int x,
                    int baseline, std::string_view safe) {
  std::vector<XftGlyphSpec> placed;
  for (const GlyphRun& run : Shape(safe).runs) {
    placed = run.glyphs;
    for (XftGlyphSpec& glyph : placed) {
      glyph.x = static_cast<short>(glyph.x + x);
      glyph.y = static_cast<short>(glyph.y + baseline);
    }
    XftDrawGlyphSpec(draw, &color, run.font, placed.data(),
                     static_cast<int>(placed.size()));
  }
}

}  // namespace BPrivate
