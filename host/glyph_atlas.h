// gxtkGlyphAtlas: the textures a font's glyphs are baked into. Owns up to kGlyphAtlasMaxPages
// surfaces, all square pages of one side, filled shelf by shelf (rows as tall as their tallest
// glyph), and the spare room on the current shelf.
//
// Use:
//   gxtkGlyphAtlas* atlas = new gxtkGlyphAtlas(GlyphAtlasPageSide(pixelSize));
//   GlyphPlace place;
//   if (atlas->Add(coverage, w, h, &place)) device->DrawSurfaceRect(atlas->Page(place.page), ...);
//
// Glyph pixels are coverage bytes (0 none, 255 full); a page stores each as luminance and alpha
// both equal to it, so that the device's vertex colour tints it as it tints a premultiplied image.
// Pages are made when the previous one is full, and each starts cleared. Every glyph keeps a
// border of empty texels, so that filtering a scaled glyph never picks up its neighbour. When the
// last page is full, Add returns false and sets full: the glyph is not baked and the atlas stays
// as it was. Nothing is ever removed from a page.
#pragma once

#include "runtime/object.h"

#include <cstdint>

class gxtkSurface;

// Enough for a few thousand glyphs of a text-sized font; the pages of a huge font hold fewer.
constexpr int kGlyphAtlasMaxPages = 8;
// Empty texels kept around every glyph.
constexpr int kGlyphAtlasBorder = 1;

// The side of the pages for a font of pixelSize: room for about 16 x 16 glyph cells, at least 256
// and at most 2048 texels (a size every OpenGL and WebGL takes), a power of two.
int GlyphAtlasPageSide(int pixelSize);

struct GlyphPlace {
  int page = 0;
  int x = 0, y = 0;  // the glyph's top-left texel on its page
};

class gxtkGlyphAtlas : public gxtkObject {
 public:
  explicit gxtkGlyphAtlas(int pageSide);
  void mark_children() override;

  // Copies the w x h coverage bytes (rows of w bytes, top row first) into a free place and says
  // where. False, with nothing changed, when the glyph is larger than a page, when no page has room
  // and the last one is made (full is then set), or when OpenGL refuses a new page's texture.
  bool Add(const uint8_t* coverage, int w, int h, GlyphPlace* place);
  gxtkSurface* Page(int page) const { return pages[page]; }
  int PageCount() const { return pageCount; }

  int pageSide;
  int pageCount = 0;
  bool full = false;  // a glyph found no room on the last page
  // The free place on the newest page: the shelf's top and height, and the next column on it.
  int shelfY = 0, shelfHeight = 0, shelfX = 0;
  gc_ptr<gxtkSurface> pages[kGlyphAtlasMaxPages];

 private:
  bool addPage();
};
