// Text drawing with a bitmap font, and the default font "vexo_font.png" under data/.
//
// Use:
//   qv_graphics_UseDefaultFont();                               // the app device does this
//   qv_graphics_DrawText(String::FromWide(u"DEATH"), 320, 100, 0.5f, 0);   // centred on x = 320
//   qv_graphics_TextSize size = qv_graphics_MeasureText(label);   // 8 x 16 pixels a unit
//
// Every UTF-16 unit takes one cell of the font's width; units outside the font draw nothing. No
// kerning, line breaks or control characters. With no font loaded, text draws nothing.
#pragma once

#include "runtime/string.h"

// Loads the default font if it is not loaded yet, makes it current, sets firstChar to 32.
int qv_graphics_UseDefaultFont();
// Draws text with its alignment point at (x, y): xalign 0 left edge, 0.5 centre, 1 right edge.
int qv_graphics_DrawText(String text, float x, float y, float xalign, float yalign);

// The box qv_graphics_DrawText fills with text in the current font, in pixels: with alignment
// (0, 0) at (x, y), exactly x .. x + width - 1 and y .. y + height - 1.
struct qv_graphics_TextSize {
  int width;   // the font's glyph width for every UTF-16 unit, drawn or not
  int height;  // the font's glyph height, one line (the empty text too)
};
// The size text takes when drawn in the current font (the default font once UseDefaultFont has
// run); 0 x 0 with no font loaded, as such text draws nothing. Needs no render event: measure in
// OnUpdate to hit-test a text button. A width past INT_MAX gives INT_MAX.
qv_graphics_TextSize qv_graphics_MeasureText(String text);
