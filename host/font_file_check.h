// Font file checks: the bounds of every part of a TrueType or OpenType font file that the glyph
// rasteriser (stb_truetype, host/truetype_font.cpp) reads, made on the file's bytes before it sees
// them. The rasteriser trusts offsets and counts from the file; these checks are its edge.
//
// Use:
//   FontFileCheck check;
//   if (!CheckFontFile(bytes, size, &check)) ReportLoadFailure("font", path, check.reason);
//   int glyph = CheckedGlyphIndex(check, stbtt_FindGlyphIndex(&info, codepoint));
//   if (CheckGlyphOutline(bytes, size, &check, glyph)) { /* its outline may be rasterised */ }
//
// What passes: one font with TrueType outlines (glyf and loca), in a plain file or as the first
// font of a collection, with a Unicode character map of format 0, 4, 6, 12 or 13. Fonts with CFF
// outlines are refused. A kerning table (kern or GPOS) whose parts do not fit is only switched off:
// the font loads without its kerning. Each glyph's outline is checked on its first use; a glyph
// that fails draws nothing, as a glyph the font lacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What the checks found: where the tables stb_truetype reads lie, and what of them it may use.
struct FontFileCheck {
  const char* reason = "";  // why the file was refused: a few words, as a load failure line shows
  uint32_t fontStart = 0;   // the font's table directory (0 unless the file is a collection)
  uint32_t numGlyphs = 0;   // glyph indices 0 .. numGlyphs - 1 exist
  bool kernUsable = false;  // the kern table's pairs lie within the file
  bool gposUsable = false;  // every pair-kerning part of GPOS that is read lies within the file
  uint32_t glyf = 0, glyfEnd = 0;  // the glyph outlines' table
  uint32_t loca = 0;               // glyph offsets into glyf
  bool longOffsets = false;        // loca holds 32-bit offsets (else 16-bit halves)
  // One state per glyph: unchecked, good, bad, or being checked (a composite that contains
  // itself). Sized numGlyphs by CheckFontFile.
  std::vector<uint8_t> glyphState;
  // The largest absolute coordinate of each good glyph's outline, in font units; composites scale
  // and move their parts, and their points must still fit 16 bits.
  std::vector<uint16_t> glyphExtent;
  // The points of each good glyph's outline, its parts' included: what the rasteriser gathers.
  std::vector<uint32_t> glyphVertices;
};

// Checks the table directory and the tables every glyph lookup reads: head, hhea, hmtx, maxp, loca,
// cmap (the subtable the rasteriser chooses), and kern and GPOS as far as kerning reads them.
// Returns false with check->reason set when the file cannot be used at all.
bool CheckFontFile(const uint8_t* bytes, size_t size, FontFileCheck* check);

// glyph when it names a glyph of the font, else 0 (the font's missing-character glyph): a
// character map may give any number.
int CheckedGlyphIndex(const FontFileCheck& check, int glyph);

// True when glyph's outline (and, for a composite, every part, nested at most a few levels) lies
// within the file and holds nothing the rasteriser misreads. The answer is kept per glyph.
bool CheckGlyphOutline(const uint8_t* bytes, size_t size, FontFileCheck* check, int glyph);
