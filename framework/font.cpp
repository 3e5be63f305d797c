// Fonts: loading one from the data folder, laying text out in lines (UTF-16 decoded, kerning
// added) and drawing each glyph as a quad of its atlas page.
#include "framework/font.h"

#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "host/glyph_atlas.h"
#include "host/graphics_device.h"
#include "host/truetype_font.h"
#include "runtime/runtime_error.h"

#include <climits>
#include <cmath>

namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;
constexpr char16_t kLineFeed = u'\n';
constexpr uint32_t kFirstPrintable = 0x20;

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The codepoint at *i, moving *i past it: a surrogate pair is one codepoint, an unpaired
// surrogate is U+FFFD.
uint32_t nextCodepoint(const String& text, int* i) {
  char16_t unit = text.UnitAt(*i);
  *i += 1;
  // The length test comes before the second read, so a high surrogate that ends the text is not
  // read past and falls through to the replacement below.
  if (isHighSurrogate(unit) && *i < text.Length() && isLowSurrogate(text.UnitAt(*i))) {
    uint32_t low = text.UnitAt(*i);
    *i += 1;
    // Each half carries 10 bits: 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((uint32_t{unit} - 0xD800) << 10) + (low - 0xDC00);
  }
  // Only the unpaired unit has been consumed, so the unit after it is decoded on its own.
  if (isHighSurrogate(unit) || isLowSurrogate(unit))
    return kReplacementCharacter;
  return unit;
}

// The advance of the line starting at unit *i, kerning included, moving *i to the unit after the
// line's end (past its line feed).
float lineAdvance(gxtkFont* face, const String& text, int* i) {
  float pen = 0;
  const gxtkGlyph* previous = nullptr;
  while (*i < text.Length()) {
    if (text.UnitAt(*i) == kLineFeed) {
      *i += 1;
      break;
    }
    uint32_t codepoint = nextCodepoint(text, i);
    if (codepoint < kFirstPrintable) {
      // Forgetting the previous glyph means no kerning is applied across a control character.
      previous = nullptr;
      continue;
    }
    // Measuring asks for Glyph where drawLine asks for BakedGlyph. The kerning and advance steps
    // of the two loops must stay alike, or aligned text would no longer match its measured width.
    const gxtkGlyph& glyph = face->Glyph(codepoint);
    if (previous != nullptr)
      pen += face->Kerning(*previous, glyph);
    pen += glyph.advance;
    previous = &glyph;
  }
  return pen;
}

// One more than the number of line feeds: "" has 1 line and "a\n" has 2.
int lineCount(const String& text) {
  int lines = 1;
  for (int i = 0; i < text.Length(); ++i)
    lines += text.UnitAt(i) == kLineFeed;
  return lines;
}

// Converting a double beyond the int range is undefined, hence the upper limit. There is no lower
// one: callers pass sizes that are not expected to be negative.
int clampToInt(double value) {
  return value >= INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Draws the line starting at unit *i with its left edge at x and its baseline at baseline (whole
// pixels), moving *i past it.
void drawLine(gxtkGraphics* device, gxtkFont* face, const String& text, int* i, float x,
              float baseline) {
  gxtkGlyphAtlas* atlas = face->atlas;
  float pen = 0;
  const gxtkGlyph* previous = nullptr;
  while (*i < text.Length()) {
    if (text.UnitAt(*i) == kLineFeed) {
      *i += 1;
      return;
    }
    uint32_t codepoint = nextCodepoint(text, i);
    if (codepoint < kFirstPrintable) {
      previous = nullptr;
      continue;
    }
    const gxtkGlyph& glyph = face->BakedGlyph(codepoint);
    if (previous != nullptr)
      pen += face->Kerning(*previous, glyph);
    // A glyph in another state draws nothing, but its advance below still moves the pen, so the
    // rest of the line keeps its place.
    if (glyph.state == gxtkGlyph::Baked) {
      // Only the drawn position is rounded; pen keeps its fraction, so rounding errors do not add
      // up along the line. With x 10, pen 7.6 and glyph.left 1, the quad starts at 18 + 1 = 19.
      float left = std::floor(x + pen + 0.5f) + static_cast<float>(glyph.left);
      float top = baseline + static_cast<float>(glyph.top);
      device->DrawSurfaceRect(atlas->Page(glyph.page), left, top, glyph.atlasX, glyph.atlasY,
                              glyph.width, glyph.height);
    }
    pen += glyph.advance;
    previous = &glyph;
  }
}

}  // namespace

void qv_graphics_Font::mark_children() {
  gc_shade(face);
}

int qv_graphics_Font::PixelSize() {
  return face->pixelSize;
}

int qv_graphics_Font::LineHeight() {
  return face->lineHeight;
}

int qv_graphics_Font::Ascent() {
  return face->ascent;
}

int qv_graphics_Font::HasChar(int codepoint) {
  // The range is tested before the cast, which would turn a negative number into a huge codepoint.
  if (codepoint < 0 || codepoint > 0x10FFFF)
    return 0;
  return face->HasCodepoint(static_cast<uint32_t>(codepoint)) ? 1 : 0;
}

int qv_graphics_Font::AtlasFull() {
  return face->atlas->full ? 1 : 0;
}

qv_graphics_Font* qv_graphics_LoadFont(String path, int pixelSize) {
  gxtkFont* face = LoadTrueTypeFont(path, pixelSize);
  // The wrapper is made only once a face exists, since its methods use face without a null test.
  if (face == nullptr)
    return nullptr;
  qv_graphics_Font* font = new qv_graphics_Font;
  font->face = face;
  return font;
}

int qv_graphics_DrawFontText(qv_graphics_Font* font, String text, float x, float y, float xalign,
                             float yalign) {
  // This comes before the null font test, so drawing outside a render event is an error even with
  // a font that failed to load.
  if (renderDevice == nullptr)
    RaiseError(String::FromChars(kDrawFontTextOutsideRenderMessage));
  if (font == nullptr)
    return 0;
  gxtkFont* face = font->face;
  gxtkGraphics* device = renderDevice;
  // The device receives a changed matrix only here, so this must precede the first quad.
  qv_graphics_SyncMatrix();
  float top = y;
  // With y 100, two lines of height 20 and yalign 0.5, top becomes 100 - 20 = 80.
  if (yalign != 0) {
    float height = static_cast<float>(lineCount(text)) * static_cast<float>(face->lineHeight);
    top = y - std::floor(height * yalign);
  }
  float baseline = std::floor(top + 0.5f) + static_cast<float>(face->ascent);
  int i = 0;
  // The body runs once even for empty text. After a final line feed the loop ends without visiting
  // the last, empty line, which lineCount still counts in the height.
  do {
    float left = x;
    if (xalign != 0) {
      // Measuring advances this copy, leaving i at the line's start for drawLine. An advance of
      // 50.3 rounds up to 51, and xalign 0.5 then moves the line left by 25.
      int end = i;
      left = x - std::floor(std::ceil(lineAdvance(face, text, &end)) * xalign);
    }
    drawLine(device, face, text, &i, left, baseline);
    baseline += static_cast<float>(face->lineHeight);
  } while (i < text.Length());
  return 0;
}

qv_graphics_TextSize qv_graphics_MeasureFontText(qv_graphics_Font* font, String text) {
  if (font == nullptr)
    return {0, 0};
  gxtkFont* face = font->face;
  float widest = 0;
  int i = 0;
  do {
    float advance = lineAdvance(face, text, &i);
    if (advance > widest)
      widest = advance;
  } while (i < text.Length());
  int lines = lineCount(text);
  // The product is formed in double, so a large line count cannot overflow an int before the
  // clamp.
  return {clampToInt(std::ceil(widest)), clampToInt(static_cast<double>(lines) * face->lineHeight)};
}
