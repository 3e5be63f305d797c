// gxtkGlyphAtlas: shelf packing of glyph bitmaps into luminance-alpha texture pages, uploaded
// through glApi as each glyph is baked.
#include "host/glyph_atlas.h"

#include "host/gl_api.h"
#include "host/surface.h"

#include <vector>

namespace {

constexpr int kMinPageSide = 256;
constexpr int kMaxPageSide = 2048;
constexpr int kCellsAcross = 16;   // glyph cells a page side is sized for
constexpr int kBytesPerTexel = 2;  // luminance and alpha
// OpenGL keeps one error flag per kind of error: a handful of reads clears what earlier calls left,
// and the bound stops on a lost context, which reports its error for ever.
constexpr int kMaxPendingGlErrors = 8;

}  // namespace

int GlyphAtlasPageSide(int pixelSize) {
  int side = kMinPageSide;
  while (side < kMaxPageSide && side < pixelSize * kCellsAcross)
    side *= 2;
  return side;
}

gxtkGlyphAtlas::gxtkGlyphAtlas(int pageSide) : pageSide(pageSide) {}

void gxtkGlyphAtlas::mark_children() {
  for (int i = 0; i < pageCount; ++i)
    gc_shade(pages[i]);
}

bool gxtkGlyphAtlas::addPage() {
  if (pageCount == kGlyphAtlasMaxPages) {
    full = true;
    return false;
  }
  unsigned texture = 0;
  glApi.GenTextures(1, &texture);
  glApi.BindTexture(kGlTexture2D, texture);
  glApi.TexParameteri(kGlTexture2D, kGlTextureMagFilter, static_cast<int>(kGlLinear));
  glApi.TexParameteri(kGlTexture2D, kGlTextureMinFilter, static_cast<int>(kGlLinear));
  glApi.TexParameteri(kGlTexture2D, kGlTextureWrapS, static_cast<int>(kGlClampToEdge));
  glApi.TexParameteri(kGlTexture2D, kGlTextureWrapT, static_cast<int>(kGlClampToEdge));
  for (int i = 0; i < kMaxPendingGlErrors && glApi.GetError() != kGlNoError; ++i) {
  }
  // A new texture's texels are undefined until written: the page starts cleared, so that the
  // borders around glyphs are empty.
  std::vector<uint8_t> clear(static_cast<size_t>(pageSide) * pageSide * kBytesPerTexel, 0);
  glApi.PixelStorei(kGlUnpackAlignment, 1);
  glApi.TexImage2D(kGlTexture2D, 0, static_cast<int>(kGlLuminanceAlpha), pageSide, pageSide, 0,
                   kGlLuminanceAlpha, kGlUnsignedByte, clear.data());
  if (glApi.GetError() != kGlNoError) {
    glApi.DeleteTextures(1, &texture);
    return false;
  }
  float scale = 1.0f / static_cast<float>(pageSide);
  pages[pageCount] = new gxtkSurface(texture, pageSide, pageSide, scale, scale);
  pageCount += 1;
  shelfX = kGlyphAtlasBorder;
  shelfY = kGlyphAtlasBorder;
  shelfHeight = 0;
  return true;
}

bool gxtkGlyphAtlas::Add(const uint8_t* coverage, int w, int h, GlyphPlace* place) {
  *place = GlyphPlace{};
  const int room = pageSide - 2 * kGlyphAtlasBorder;
  if (w < 1 || h < 1 || w > room || h > room)
    return false;
  if (pageCount == 0 && !addPage())
    return false;
  if (shelfX + w + kGlyphAtlasBorder > pageSide) {
    // The next shelf, under the tallest glyph of this one.
    shelfY += shelfHeight + kGlyphAtlasBorder;
    shelfX = kGlyphAtlasBorder;
    shelfHeight = 0;
  }
  if (shelfY + h + kGlyphAtlasBorder > pageSide && !addPage())
    return false;
  place->page = pageCount - 1;
  place->x = shelfX;
  place->y = shelfY;
  shelfX += w + kGlyphAtlasBorder;
  if (h > shelfHeight)
    shelfHeight = h;

  std::vector<uint8_t> texels(static_cast<size_t>(w) * h * kBytesPerTexel);
  for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) {
    texels[2 * i] = coverage[i];
    texels[2 * i + 1] = coverage[i];
  }
  glApi.BindTexture(kGlTexture2D, pages[place->page]->texture);
  glApi.PixelStorei(kGlUnpackAlignment, 1);
  glApi.TexSubImage2D(kGlTexture2D, 0, place->x, place->y, w, h, kGlLuminanceAlpha, kGlUnsignedByte,
                      texels.data());
  return true;
}
