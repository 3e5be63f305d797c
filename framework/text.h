// Text drawing with a bitmap font, and the default font "vexo_font.png" under data/.
//
// Use:
//   qv_graphics_UseDefaultFont();                               // the app device does this
//   qv_graphics_DrawText(String::FromWide(u"DEATH"), 320, 100, 0.5f, 0);   // centred on x = 320
//
// Every UTF-16 unit takes one cell of the font's width; units outside the font draw nothing. No
// kerning, line breaks or control characters. With no font loaded, text draws nothing.
#pragma once

#include "runtime/string.h"

// Loads the default font if it is not loaded yet, makes it current, sets firstChar to 32.
int qv_graphics_UseDefaultFont();
// Draws text with its alignment point at (x, y): xalign 0 left edge, 0.5 centre, 1 right edge.
int qv_graphics_DrawText(String text, float x, float y, float xalign, float yalign);
