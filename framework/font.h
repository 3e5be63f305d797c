// qv_graphics_Font: a TrueType or OpenType font from the data folder at a pixel size, and the
// calls that draw and measure text with it. The default bitmap font and qv_graphics_DrawText are
// not affected: a font is named at every call.
//
// Use:
//   qv_graphics_Font* title = qv_graphics_LoadFont(String::FromChars("DejaVuSans.ttf"), 32);
//   // inside OnRender; centred on x = 320, its top at y = 40:
//   qv_graphics_DrawFontText(title, String::FromWide(u"Caf\u00e9 \u2014 AV"), 320, 40, 0.5f, 0);
//   qv_graphics_TextSize size = qv_graphics_MeasureFontText(title, label);  // any time
//
// What it does: every character the font holds, surrogate pairs included (an unpaired surrogate
// is U+FFFD), with the font's kerning; a line feed starts a new line, each line aligned on its own;
// other control characters take no room and draw nothing. A character the font lacks shows the
// font's missing-character glyph (often a box) with its advance. Glyphs are baked into the font's
// atlas on their first draw, and drawn through the device's textured quads in the current colour,
// alpha, blend, scissor and matrix, as DrawText's are; once baked, drawing allocates nothing.
// Glyph positions are rounded to whole pixels in the text's own coordinates, so that unscaled
// text is sharp.
//
// What it does not do: right-to-left text, shaping (ligatures, combining marks placed by the
// font), line wrapping, fonts with CFF outlines. An atlas holds 8 pages; a glyph that finds no
// room on them draws nothing and keeps its advance, and the font's AtlasFull() becomes 1.
// A missing or malformed font file or a pixel size outside 1 to 512 gives null and one line on
// standard error; a null font draws nothing and measures 0 x 0, as text with no bitmap font does.
#pragma once

#include "framework/text.h"
#include "runtime/object.h"
#include "runtime/string.h"

class gxtkFont;

inline constexpr char kDrawFontTextOutsideRenderMessage[] =
    "DrawFontText outside rendering: draw text only inside the application's OnRender";

class qv_graphics_Font : public Object {
 public:
  void mark_children() override;

  virtual int PixelSize();
  // Pixels from one line's top to the next line's top: the height of a line of text.
  virtual int LineHeight();
  // Pixels from a line's top to its baseline.
  virtual int Ascent();
  // 1 when the font holds a glyph of its own for the codepoint (0 to 0x10FFFF), else 0.
  virtual int HasChar(int codepoint);
  // 1 once a glyph found no room in the font's atlas (it draws nothing), else 0.
  virtual int AtlasFull();

  gc_ptr<gxtkFont> face;
};

// The font file data/<path> scaled so that its ascender-to-descender height is pixelSize pixels,
// or null.
qv_graphics_Font* qv_graphics_LoadFont(String path, int pixelSize);

// Draws text in font with its alignment point at (x, y): xalign 0 puts each line's left edge at
// x, 0.5 centres it, 1 puts its right edge there; yalign does the same with the whole text's
// height. Only while rendering. Returns 0.
int qv_graphics_DrawFontText(qv_graphics_Font* font, String text, float x, float y, float xalign,
                             float yalign);

// The box DrawFontText lays text out in: the widest line's advance (kerning included), rounded up
// to whole pixels, by the line count times LineHeight (one line for the empty text). Glyphs that
// reach past their advance (an italic's overhang) may draw a pixel or two outside it. Needs no
// render event.
qv_graphics_TextSize qv_graphics_MeasureFontText(qv_graphics_Font* font, String text);
