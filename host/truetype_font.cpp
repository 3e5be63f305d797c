// gxtkFont: reading a font file, its checks, the glyph table, kerning and baking glyphs into the
// atlas. The one compiled copy of stb_truetype in the program is here, its functions kept static.
#include "host/truetype_font.h"

#include "host/data_file.h"
#include "host/glyph_atlas.h"
#include "host/load_failure.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// A glyph whose outline reaches further than this many pixels from its origin is not rasterised:
// the rasteriser's work grows with the outline's size in pixels even where the bitmap is small.
constexpr float kMaxGlyphPixels = 4096.0f;

const char kPixelSizeReason[] = "pixel size outside 1 to 512";
static_assert(kMaxFontPixelSize == 512, "the reason names the limit");

// Reads the whole opened file, which OpenRegularFile has limited to its kind's size.
bool readWhole(FILE* file, std::vector<uint8_t>* bytes) {
  constexpr size_t kChunk = 64 * 1024;
  uint8_t chunk[kChunk];
  size_t got;
  while ((got = std::fread(chunk, 1, kChunk, file)) > 0) {
    if (bytes->size() + got > MaxFileBytes(FileKind::Font))
      return false;
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  return std::ferror(file) == 0;
}

}  // namespace

struct gxtkFont::Rasteriser {
  std::vector<uint8_t> bytes;
  stbtt_fontinfo info;
  FontFileCheck check;
};

gxtkFont::~gxtkFont() = default;

void gxtkFont::mark_children() {
  gc_shade(atlas);
}

gxtkGlyph& gxtkFont::entry(uint32_t codepoint) {
  if (codepoint < kDirectGlyphs && directKnown[codepoint])
    return direct[codepoint];
  if (codepoint >= kDirectGlyphs) {
    auto found = others.find(codepoint);
    if (found != others.end())
      return found->second;
  }
  // First use of this character: its glyph and metrics, from the checked tables.
  Rasteriser& r = *rasteriser;
  gxtkGlyph glyph;
  int index = 0;
  if (codepoint <= 0x10FFFF) {
    index = CheckedGlyphIndex(r.check, stbtt_FindGlyphIndex(&r.info, static_cast<int>(codepoint)));
  }
  int advance = 0, bearing = 0;
  stbtt_GetGlyphHMetrics(&r.info, index, &advance, &bearing);
  glyph.glyphIndex = index;
  glyph.advance = static_cast<float>(advance) * scale;
  if (codepoint < kDirectGlyphs) {
    directKnown[codepoint] = true;
    return direct[codepoint] = glyph;
  }
  return others.emplace(codepoint, glyph).first->second;
}

const gxtkGlyph& gxtkFont::Glyph(uint32_t codepoint) {
  return entry(codepoint);
}

const gxtkGlyph& gxtkFont::BakedGlyph(uint32_t codepoint) {
  gxtkGlyph& glyph = entry(codepoint);
  if (glyph.state == gxtkGlyph::Metrics)
    bake(&glyph);
  return glyph;
}

bool gxtkFont::HasCodepoint(uint32_t codepoint) {
  return entry(codepoint).glyphIndex != 0;
}

float gxtkFont::Kerning(const gxtkGlyph& first, const gxtkGlyph& second) {
  if (!hasKerning)
    return 0;
  int units = stbtt_GetGlyphKernAdvance(&rasteriser->info, first.glyphIndex, second.glyphIndex);
  return static_cast<float>(units) * scale;
}

void gxtkFont::bake(gxtkGlyph* glyph) {
  glyph->state = gxtkGlyph::NoBitmap;
  Rasteriser& r = *rasteriser;
  int index = glyph->glyphIndex;
  if (!CheckGlyphOutline(r.bytes.data(), r.bytes.size(), &r.check, index))
    return;
  if (static_cast<float>(r.check.glyphExtent[index]) * scale > kMaxGlyphPixels)
    return;
  int x0, y0, x1, y1;
  stbtt_GetGlyphBitmapBox(&r.info, index, scale, scale, &x0, &y0, &x1, &y1);
  int w = x1 - x0;
  int h = y1 - y0;
  // An empty box (a space) has nothing to draw; one larger than a page cannot be kept.
  int room = atlas->pageSide - 2 * kGlyphAtlasBorder;
  if (w < 1 || h < 1 || w > room || h > room)
    return;
  coverage.assign(static_cast<size_t>(w) * h, 0);
  stbtt_MakeGlyphBitmap(&r.info, coverage.data(), w, h, w, scale, scale, index);
  GlyphPlace place;
  if (!atlas->Add(coverage.data(), w, h, &place))
    return;
  glyph->left = static_cast<int16_t>(x0);
  glyph->top = static_cast<int16_t>(y0);
  glyph->width = static_cast<uint16_t>(w);
  glyph->height = static_cast<uint16_t>(h);
  glyph->atlasX = static_cast<uint16_t>(place.x);
  glyph->atlasY = static_cast<uint16_t>(place.y);
  glyph->page = static_cast<uint8_t>(place.page);
  glyph->state = gxtkGlyph::Baked;
}

gxtkFont* MakeTrueTypeFont(std::vector<uint8_t> bytes, int pixelSize, const char** reason) {
  const char* unused;
  if (reason == nullptr)
    reason = &unused;
  *reason = "";
  if (pixelSize < 1 || pixelSize > kMaxFontPixelSize) {
    *reason = kPixelSizeReason;
    return nullptr;
  }
  auto r = std::make_unique<gxtkFont::Rasteriser>();
  r->bytes = std::move(bytes);
  if (!CheckFontFile(r->bytes.data(), r->bytes.size(), &r->check)) {
    *reason = r->check.reason;
    return nullptr;
  }
  if (!stbtt_InitFont(&r->info, r->bytes.data(), static_cast<int>(r->check.fontStart))) {
    *reason = "not a font the rasteriser reads";
    return nullptr;
  }
  // Kerning tables that do not fit are left unread; the font loads without them.
  if (!r->check.kernUsable)
    r->info.kern = 0;
  if (!r->check.gposUsable)
    r->info.gpos = 0;

  gxtkFont* font = new gxtkFont;
  font->pixelSize = pixelSize;
  font->scale = stbtt_ScaleForPixelHeight(&r->info, static_cast<float>(pixelSize));
  int ascent, descent, lineGap;
  stbtt_GetFontVMetrics(&r->info, &ascent, &descent, &lineGap);
  font->ascent = static_cast<int>(std::lround(static_cast<float>(ascent) * font->scale));
  int line =
      static_cast<int>(std::lround(static_cast<float>(ascent - descent + lineGap) * font->scale));
  font->lineHeight = line < 1 ? 1 : line;
  font->hasKerning = r->info.kern != 0 || r->info.gpos != 0;
  font->rasteriser = std::move(r);
  font->atlas = new gxtkGlyphAtlas(GlyphAtlasPageSide(pixelSize));
  return font;
}

gxtkFont* LoadTrueTypeFont(String path, int pixelSize) {
  OpenFailure why;
  FILE* file = OpenDataFile(path, FileKind::Font, &why);
  if (file == nullptr) {
    ReportLoadFailure("font", path, OpenFailureText(why));
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  bool read = readWhole(file, &bytes);
  std::fclose(file);
  if (!read) {
    ReportLoadFailure("font", path, OpenFailureText(OpenFailure::Unreadable));
    return nullptr;
  }
  const char* reason;
  gxtkFont* font = MakeTrueTypeFont(std::move(bytes), pixelSize, &reason);
  if (font == nullptr)
    ReportLoadFailure("font", path, reason);
  return font;
}
