// Text: the default font (loaded once, kept by the drawing context) and fixed-advance text drawn
// one image frame per UTF-16 unit.
#include "framework/text.h"

#include "framework/app_device_check.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "runtime/runtime_error.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// The default font: a strip of 96 cells for the codes 32..127, each with a 1-pixel border left
// and right that is not drawn.
constexpr char kDefaultFontPath[] = "vexo_font.png";
constexpr int kDefaultFontCells = 96;
constexpr int kDefaultFontFirstChar = 32;

}  // namespace

int qv_graphics_UseDefaultFont() {
  qv_app_RequireDevice(graphicsContext);
  qv_graphics_GraphicsContext* context = graphicsContext;
  if (context->defaultFont == nullptr) {
    // Stays null when the file cannot be loaded; the next call tries again.
    context->defaultFont = qv_graphics_LoadImage(String::FromChars(kDefaultFontPath),
                                                 kDefaultFontCells, qv_graphics_Image::PadX);
  }
  context->font = context->defaultFont;
  context->firstChar = kDefaultFontFirstChar;
  return 0;
}

int qv_graphics_DrawText(String text, float x, float y, float xalign, float yalign) {
  if (renderDevice == nullptr) RaiseError(String::FromChars(kDrawTextOutsideRenderMessage));
  qv_graphics_GraphicsContext* context = graphicsContext;
  qv_graphics_Image* font = context->font;
  if (font == nullptr) return 0;
  int w = font->Width();
  int h = font->Height();
  int n = text.Length();
  // Alignment in single precision, rounded toward minus infinity. Widths and offsets are 64-bit
  // products, as in MeasureText: a long text of wide glyphs passes INT_MAX.
  float x0 = x - std::floor(static_cast<float>(int64_t{n} * w) * xalign);
  float y0 = y - std::floor(static_cast<float>(h) * yalign);
  int frameCount = font->FrameCount();
  int firstChar = context->firstChar;
  for (int i = 0; i < n; ++i) {
    // Every unit takes one cell; units outside the font draw nothing.
    int c = static_cast<int>(text.UnitAt(i)) - firstChar;
    if (c < 0 || c >= frameCount) continue;
    qv_graphics_DrawImage(font, c, x0 + static_cast<float>(int64_t{i} * w), y0);
  }
  return 0;
}

qv_graphics_TextSize qv_graphics_MeasureText(String text) {
  qv_app_RequireDevice(graphicsContext);
  qv_graphics_Image* font = graphicsContext->font;
  if (font == nullptr)
    return {0, 0};
  // In 64 bits: a long enough text times the cell width passes INT_MAX.
  const int64_t width = int64_t{text.Length()} * font->Width();
  return {width > INT_MAX ? INT_MAX : static_cast<int>(width), font->Height()};
}
