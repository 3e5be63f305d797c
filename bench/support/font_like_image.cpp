/*
 * Builds a blank one-frame sheet, cuts it into character cells and hangs the result on
 * graphicsContext, which must already exist.
 */
#include "bench/support/font_like_image.h"

#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "host/surface.h"
#include "runtime/array.h"

qv_graphics_Image* InstallFontLikeImage() {
  qv_graphics_Image* sheet = new qv_graphics_Image;
  sheet->surface = new gxtkSurface(1, 960, 16, 1.0f / 960, 1.0f / 16);
  sheet->width = 960;
  sheet->height = 16;
  sheet->frames = Array<qv_graphics_Frame*>(1);
  sheet->frames.Set(0, new qv_graphics_Frame);
  sheet->ApplyFlags(0);
  // The cells fill the sheet's width exactly: 96 x 10 = 960.
  qv_graphics_Image* font = sheet->CutImage(0, 0, 10, 16, 96, qv_graphics_Image::PadX);
  graphicsContext->defaultFont = font;
  graphicsContext->font = font;
  graphicsContext->firstChar = 32;
  return font;
}
