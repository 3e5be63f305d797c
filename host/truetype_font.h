// gxtkFont: a TrueType or OpenType font at one pixel size. Owns the font file's bytes, the
// rasteriser's view of them (stb_truetype, compiled once, here), the table of glyphs used so far
// and the glyph atlas they are baked into.
//
// Use:
//   gxtkFont* font = LoadTrueTypeFont(String::FromChars("DejaVuSans.ttf"), 24);  // or null
//   const gxtkGlyph& a = font->Glyph('A');        // metrics only: no OpenGL needed
//   const gxtkGlyph& v = font->BakedGlyph('V');   // baked into the atlas on its first use
//   float pen = a.advance + font->Kerning(a, v);
//   device->DrawSurfaceRect(font->atlas->Page(v.page), x + v.left, y + v.top, v.atlasX, ...);
//
// The file's bytes are checked before the rasteriser reads them (host/font_file_check.h): a
// missing, unreadable or malformed file, or a pixel size outside 1 to kMaxFontPixelSize, gives
// null and one load failure line. A character the font lacks gives the font's missing-character
// glyph (glyph 0), as the font itself draws it. A glyph whose outline fails its check, or that
// finds no room in the atlas, is not baked: it draws nothing but keeps its advance. Once a
// character's glyph is baked, looking it up again allocates nothing.
#pragma once

#include "host/font_file_check.h"
#include "runtime/object.h"
#include "runtime/string.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class gxtkGlyphAtlas;

// Far beyond any text on a screen; the largest size whose glyphs still fit an atlas page.
constexpr int kMaxFontPixelSize = 512;

struct gxtkGlyph {
  // What the entry holds: metrics only, a baked bitmap, or metrics for good (nothing to draw).
  enum State : uint8_t { Metrics = 0, Baked = 1, NoBitmap = 2 };
  float advance = 0;       // pixels the pen moves after this glyph
  int32_t glyphIndex = 0;  // the font's glyph number (0: the missing-character glyph)
  int16_t left = 0;        // the bitmap's left edge from the pen, in pixels
  int16_t top = 0;         // the bitmap's top edge from the baseline, in pixels (negative: above)
  uint16_t width = 0, height = 0;   // the bitmap's size in pixels
  uint16_t atlasX = 0, atlasY = 0;  // its top-left texel on its atlas page
  uint8_t page = 0;                 // its atlas page
  State state = Metrics;
};

class gxtkFont : public gxtkObject {
 public:
  ~gxtkFont() override;
  void mark_children() override;

  // The glyph of codepoint with its metrics; not baked. Looked up once, then kept.
  const gxtkGlyph& Glyph(uint32_t codepoint);
  // The glyph of codepoint, baked into the atlas if it was not yet (OpenGL must be current).
  const gxtkGlyph& BakedGlyph(uint32_t codepoint);
  // The kerning between two glyphs in pixels (usually 0 or negative), from the font's GPOS or
  // kern table; 0 when the font has neither.
  float Kerning(const gxtkGlyph& first, const gxtkGlyph& second);
  bool HasKerning() const { return hasKerning; }
  bool HasCodepoint(uint32_t codepoint);

  int pixelSize = 0;
  float scale = 0;     // pixels per font unit
  int ascent = 0;      // pixels from the top of a line to its baseline
  int lineHeight = 0;  // pixels from one baseline to the next
  gc_ptr<gxtkGlyphAtlas> atlas;

  // Made only by MakeTrueTypeFont.
  struct Rasteriser;
  std::unique_ptr<Rasteriser> rasteriser;  // the file's bytes and the rasteriser's state
  bool hasKerning = false;                 // a kern or GPOS table the checks passed

 private:
  gxtkGlyph& entry(uint32_t codepoint);
  void bake(gxtkGlyph* glyph);

  // Glyphs of the first 256 codepoints sit in a table; the others in a map, whose entries never
  // move once made.
  static constexpr uint32_t kDirectGlyphs = 256;
  gxtkGlyph direct[kDirectGlyphs];
  bool directKnown[kDirectGlyphs] = {};
  std::unordered_map<uint32_t, gxtkGlyph> others;
  std::vector<uint8_t> coverage;  // the bitmap of the glyph being baked
};

// A font from the bytes of a font file at pixelSize, or null with *reason (may be null) set to a
// few words. Needs no OpenGL: glyphs are baked on first use.
gxtkFont* MakeTrueTypeFont(std::vector<uint8_t> bytes, int pixelSize, const char** reason);

// The font file data/<path> at pixelSize, or null after one load failure line on standard error.
gxtkFont* LoadTrueTypeFont(String path, int pixelSize);
