// Tests of text drawing and the default font: loading once, alignment with floor in single
// precision, the fixed advance, units outside the font, and a missing font.
#include "framework/text.h"

#include "framework/image.h"
#include "host/surface.h"
#include "tests/framework/drawing_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Expected values are built from these three sizes: frame n starts at source x n * 10 + 1, and the
// pen moves 8 for each unit of text.
constexpr int kGlyphWidth = 8;    // the default font: 960 / 96 - 2
constexpr int kGlyphHeight = 16;
constexpr int kCellWidth = 10;    // with the undrawn border

// The font is taken from the source tree's own data folder, so the tests check the strip the
// program ships with rather than a made-up one.
const std::filesystem::path kFontFile =
    std::filesystem::path(HURLBANE_SOURCE_DIR) / "data" / "vexo_font.png";

class TextTest : public DrawingTest {
 protected:
  // Call this before qv_graphics_UseDefaultFont in a test that needs glyphs, and only once unless
  // the copy is removed: copy_file without options throws when the target already exists. Leaving
  // the call out is how a test gets a missing font.
  void InstallFont() { std::filesystem::copy_file(kFontFile, folder.Data("vexo_font.png")); }

  // The glyphs drawn since the last BeginFrame: pen position and frame, read from the source x.
  struct Glyph {
    // Kept as float because the pen may stand at a fraction of a pixel.
    float x, y;
    int frame;
  };
  // Turns recorded DrawSurfaceRect calls back into glyphs. Arguments 0 and 1 are the pen position,
  // 2 and 3 the source corner, 4 and 5 the source size. The checks do not stop the loop, so a
  // wrong call still yields an entry and the caller's count stays meaningful.
  std::vector<Glyph> DrawnGlyphs() const {
    std::vector<Glyph> glyphs;
    for (const RecordingDevice::Call& call : device->CallsOf("DrawSurfaceRect")) {
      EXPECT_EQ(call.args[3], 0) << "glyphs come from the strip's one row";
      EXPECT_EQ(call.args[4], kGlyphWidth);
      EXPECT_EQ(call.args[5], kGlyphHeight);
      int sx = static_cast<int>(call.args[2]);
      EXPECT_EQ(sx % kCellWidth, 1) << "source x skips the cell's left border";
      // Integer division drops the border pixel: "A" is frame 65 - 32 = 33, its source x is 331,
      // and 331 / 10 gives 33 again.
      glyphs.push_back({call.args[0], call.args[1], sx / kCellWidth});
    }
    return glyphs;
  }

  // GoogleTest builds a new fixture for each test, so a font installed by one test does not belong
  // to the next one's folder object. The missing-font tests depend on starting without it.
  DataFolder folder;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The default font

TEST_F(TextTest, UseDefaultFontLoadsTheStripOnce) {
  InstallFont();
  qv_graphics_UseDefaultFont();
  qv_graphics_Image* font = context->defaultFont;
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(context->font.get(), font);
  EXPECT_EQ(context->firstChar, 32);
  EXPECT_EQ(font->Width(), kGlyphWidth);
  EXPECT_EQ(font->Height(), kGlyphHeight);
  EXPECT_EQ(font->FrameCount(), 96);
  EXPECT_EQ(font->flags, qv_graphics_Image::PadX);
  // The last frame shows that the border is skipped in every cell before it: 95 * 10 + 1 = 951.
  EXPECT_EQ(font->frames.Get(95)->x, 951);

  int textures = gl.texturesCreated;
  // Only the current font and first character are cleared, while defaultFont stays set. The second
  // call therefore has to restore both from the font it already holds, and the unchanged texture
  // count shows that it did.
  context->font = nullptr;
  context->firstChar = 0;
  qv_graphics_UseDefaultFont();
  EXPECT_EQ(gl.texturesCreated, textures) << "a loaded default font is not loaded again";
  EXPECT_EQ(context->defaultFont.get(), font);
  EXPECT_EQ(context->font.get(), font);
  EXPECT_EQ(context->firstChar, 32);
}

TEST_F(TextTest, MissingFontLeavesFontNullAndTheNextCallTriesAgain) {
  qv_graphics_UseDefaultFont();
  EXPECT_EQ(context->defaultFont.get(), nullptr);
  EXPECT_EQ(context->font.get(), nullptr);
  // The first character is set even though the load failed.
  EXPECT_EQ(context->firstChar, 32);

  BeginFrame();
  qv_graphics_DrawText(String::FromChars("DEATH"), 320, 100, 0.5f, 0);
  // The check covers every recorded call, not just glyph rectangles, so a stray state change would
  // also fail it.
  EXPECT_TRUE(device->calls.empty()) << "no font: nothing drawn, nothing sent";

  // The file appears only after a failed attempt, so this passes only if the failure was not
  // remembered.
  InstallFont();
  qv_graphics_UseDefaultFont();
  EXPECT_NE(context->font.get(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(TextTest, AlignmentPlacesTheFirstGlyph) {
  struct Case {
    const char* name;
    const char* text;
    float x, y, xalign, yalign;
    float x0, y0;
  };
  // The offset is the floor of size times alignment, and it is subtracted from the position. A
  // third of the line height gives 16 / 3 = 5.33, floored to 5, so y is 95. Only the offset is
  // floored: "AB" at 10.5 moves by 8 to 2.5 and keeps its half pixel.
  static const Case kCases[] = {
      {"left top", "DEATH", 320, 100, 0, 0, 320, 100},
      {"centred", "DEATH", 320, 100, 0.5f, 0, 300, 100},
      {"right edge", "DEATH", 320, 100, 1, 0, 280, 100},
      {"vertically centred", "DEATH", 320, 100, 0, 0.5f, 320, 92},
      {"bottom", "DEATH", 320, 100, 0, 1, 320, 84},
      // 5 * 8 * 0.3125 = 12.5 rounds down.
      {"odd total width rounds the offset down", "ABCDE", 100, 0, 0.3125f, 0, 88, 0},
      {"three glyphs centred", "ABC", 100, 0, 0.5f, 0, 88, 0},
      // floor, not truncation: 8 * -0.3 = -2.4 becomes -3.
      {"negative alignment rounds toward minus infinity", "A", 100, 50, -0.3f, -0.3f, 103, 55},
      {"a third of the line height", "A", 0, 100, 0, 1.0f / 3, 0, 95},
      {"fractional position is kept", "AB", 10.5f, 20.25f, 0.5f, 0, 2.5f, 20.25f},
  };
  InstallFont();
  qv_graphics_UseDefaultFont();
  for (const Case& c : kCases) {
    BeginFrame();
    qv_graphics_DrawText(String::FromChars(c.text), c.x, c.y, c.xalign, c.yalign);
    std::vector<Glyph> glyphs = DrawnGlyphs();
    size_t n = std::string(c.text).size();
    // This has to be an ASSERT, since the loop below indexes glyphs up to n.
    ASSERT_EQ(glyphs.size(), n) << c.name;
    for (size_t i = 0; i < n; ++i) {
      // Exact comparison is fine here: the positions are small multiples of a quarter, which a
      // float holds without rounding.
      EXPECT_EQ(glyphs[i].x, c.x0 + float(i * kGlyphWidth)) << c.name << ", glyph " << i;
      EXPECT_EQ(glyphs[i].y, c.y0) << c.name << ", glyph " << i;
      EXPECT_EQ(glyphs[i].frame, c.text[i] - 32) << c.name << ", glyph " << i;
    }
  }
}

TEST_F(TextTest, UnitsOutsideTheFontAdvanceWithoutDrawing) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<Glyph> glyphs;  // pen x from 0, y 0
  };
  // Drawn units are 32 to 127, giving frames 0 to 95. In the second case 0x1F would be frame -1,
  // so it only advances the pen; the space is then drawn as frame 0 at x 8, and "Z" as 90 - 32 =
  // 58 at x 16.
  static const Case kCases[] = {
      {"tab and line feed", u"A\tB\nC", {{0, 0, 33}, {16, 0, 34}, {32, 0, 35}}},
      {"below the space", u"\x1f Z", {{8, 0, 0}, {16, 0, 58}}},
      {"DEL is the last cell", u"\x7f", {{0, 0, 95}}},
      {"above 127", u"\u00e9A\u20acB", {{8, 0, 33}, {24, 0, 34}}},
      // Units are unsigned: 0xFFFF is far above the font, not below it.
      {"highest unit", u"\uffffA", {{8, 0, 33}}},
      {"only units outside the font", u"\t\n\u0100", {}},
      {"empty", u"", {}},
  };
  InstallFont();
  qv_graphics_UseDefaultFont();
  for (const Case& c : kCases) {
    BeginFrame();
    qv_graphics_DrawText(String::FromUnits(c.text.data(), static_cast<int>(c.text.size())), 0, 0,
                         0, 0);
    std::vector<Glyph> glyphs = DrawnGlyphs();
    ASSERT_EQ(glyphs.size(), c.glyphs.size()) << c.name;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      EXPECT_EQ(glyphs[i].x, c.glyphs[i].x) << c.name << ", glyph " << i;
      EXPECT_EQ(glyphs[i].y, c.glyphs[i].y) << c.name << ", glyph " << i;
      EXPECT_EQ(glyphs[i].frame, c.glyphs[i].frame) << c.name << ", glyph " << i;
    }
    if (c.glyphs.empty()) {
      EXPECT_TRUE(device->calls.empty()) << c.name << ": nothing sent";
    }
  }
}

TEST_F(TextTest, CentringCountsUnitsOutsideTheFont) {
  InstallFont();
  qv_graphics_UseDefaultFont();
  BeginFrame();
  // Four units, 32 pixels: the tab takes a cell, so "A" starts 16 left of the centre.
  qv_graphics_DrawText(String::FromChars("A\tBC"), 100, 0, 0.5f, 0);
  std::vector<Glyph> glyphs = DrawnGlyphs();
  ASSERT_EQ(glyphs.size(), 3u);
  // The tab counts in the width and in the pen: 100 - 16 = 84 for "A", then "B" as the third unit
  // at 84 + 2 * 8 = 100. Leaving the tab out of the width would start the line at 88.
  EXPECT_EQ(glyphs[0].x, 84);
  EXPECT_EQ(glyphs[1].x, 100);
  EXPECT_EQ(glyphs[2].x, 108);
}

TEST_F(TextTest, FirstCharShiftsTheFrames) {
  InstallFont();
  qv_graphics_UseDefaultFont();
  // Set after qv_graphics_UseDefaultFont, which would put it back to 32. The space now lies below
  // the font, 32 - 65 = -33, so it advances the pen by 8 without being drawn.
  context->firstChar = 65;  // frame 0 shows "A"
  BeginFrame();
  qv_graphics_DrawText(String::FromChars(" AB"), 0, 0, 0, 0);
  std::vector<Glyph> glyphs = DrawnGlyphs();
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs[0].frame, 0);
  EXPECT_EQ(glyphs[0].x, 8);
  EXPECT_EQ(glyphs[1].frame, 1);
}

// n * w and i * w were int products: with glyphs 2^28 pixels wide the ninth glyph's offset passed
// INT_MAX and wrapped below zero, and a centred line of 16 glyphs (2^32 pixels) moved by nothing.
// They are 64-bit products now, as in MeasureText.
TEST_F(TextTest, HugeGlyphWidthsNeitherWrapNorOverflow) {
  constexpr int kHugeWidth = 1 << 28;  // a power of two: every offset is exact in a float
  constexpr int kGlyphs = 16;
  struct Case {
    const char* name;
    float xalign;
    float firstX;  // 2^28 * 16 * xalign to the left of x = 0
  };
  static const Case kCases[] = {
      {"left aligned: offsets past INT_MAX", 0, 0},
      {"centred: half of a 2^32-pixel line", 0.5f, -2147483648.0f},
      {"right aligned: the whole 2^32-pixel line", 1, -4294967296.0f},
  };
  InstallFont();
  qv_graphics_UseDefaultFont();
  // Only the width field changes, so no huge picture is needed. The font must already be loaded,
  // as this writes through context->font.
  context->font->width = kHugeWidth;
  for (const Case& c : kCases) {
    BeginFrame();
    qv_graphics_DrawText(String::FromChars(std::string(kGlyphs, 'A').c_str()), 0, 0, c.xalign, 0);
    // Read directly, because DrawnGlyphs expects glyphs 8 pixels wide.
    std::vector<RecordingDevice::Call> calls = device->CallsOf("DrawSurfaceRect");
    ASSERT_EQ(calls.size(), static_cast<size_t>(kGlyphs)) << c.name;
    for (int i = 0; i < kGlyphs; ++i) {
      // The index is converted first so that the expected offset is a float product; as an int
      // product, 8 * 2^28 = 2^31 would already overflow.
      EXPECT_EQ(calls[i].args[0], c.firstX + static_cast<float>(i) * kHugeWidth)
          << c.name << ", glyph " << i;
    }
  }
}

TEST_F(TextTest, MeasureGivesACellForEveryUnitAndOneLine) {
  struct Case {
    const char* name;
    std::u16string text;
    int width;
  };
  // Each width is the number of UTF-16 units times 8, so a line feed adds 8 to the width and
  // nothing to the height.
  static const Case kCases[] = {
      {"one glyph", u"A", 8},
      {"a word", u"DEATH", 40},
      {"spaces count", u"  A ", 32},
      {"units outside the font take their cell", u"A\tB\n\u20ac", 40},
      {"surrogate pair: two units", u"\U0001D11E", 16},
      {"empty: no width, still a line", u"", 0},
  };
  InstallFont();
  qv_graphics_UseDefaultFont();
  for (const Case& c : kCases) {
    qv_graphics_TextSize size =
        qv_graphics_MeasureText(String::FromUnits(c.text.data(), static_cast<int>(c.text.size())));
    EXPECT_EQ(size.width, c.width) << c.name;
    EXPECT_EQ(size.height, kGlyphHeight) << c.name;
  }
}

// Aligned by its right and bottom edges at the measured size, a text starts where the same text
// aligned by its left and top edges at the origin does.
TEST_F(TextTest, MeasuredSizeIsTheBoxDrawTextAlignsBy) {
  // Each text begins and ends with a drawn unit, because the checks take the first and last drawn
  // glyphs as the edges of the box. The tab in the middle still tests that undrawn units are
  // measured.
  static const char* const kTexts[] = {"A", "DEATH", "A\tBC", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"};
  InstallFont();
  qv_graphics_UseDefaultFont();
  for (const char* text : kTexts) {
    qv_graphics_TextSize size = qv_graphics_MeasureText(String::FromChars(text));
    BeginFrame();
    qv_graphics_DrawText(String::FromChars(text), static_cast<float>(size.width),
                         static_cast<float>(size.height), 1, 1);
    std::vector<Glyph> glyphs = DrawnGlyphs();
    ASSERT_FALSE(glyphs.empty()) << text;
    EXPECT_EQ(glyphs.front().x, 0) << text;
    EXPECT_EQ(glyphs.front().y, 0) << text;
    // For "DEATH" the width is 40 and the last glyph starts at 32, so it ends at 40.
    EXPECT_EQ(glyphs.back().x + kGlyphWidth, size.width) << text << ": the last glyph ends the box";
  }
}

TEST_F(TextTest, MeasureWithNoFontGivesNothing) {
  qv_graphics_UseDefaultFont();  // no font file installed
  qv_graphics_TextSize size = qv_graphics_MeasureText(String::FromChars("DEATH"));
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
}

TEST_F(TextTest, GlyphsFormOneBatchOnTheRealDevice) {
  InstallFont();
  gxtkGraphics* real = new gxtkGraphics;
  real->width = kWidth;
  real->height = kHeight;
  // Replaces the recording device for this test, so results are read from the gl log instead of
  // device->calls. It is set before the font is loaded and the frame begun, so both use the same
  // device.
  context->device = real;
  qv_graphics_UseDefaultFont();
  real->BeginRender();
  qv_graphics_BeginRender();
  // Cleared after both begin calls, so the log holds only what the text causes.
  gl.ClearLog();
  qv_graphics_SetColor(255, 0, 0);
  qv_graphics_DrawText(String::FromChars("DEATH"), 320, 100, 0.5f, 0);
  real->EndRender();
  // Checked after EndRender, when the batched quads must have been sent.
  ASSERT_EQ(gl.draws.size(), 1u);
  EXPECT_EQ(gl.draws[0].count, 5 * 6) << "five quads in one indexed draw";
  EXPECT_EQ(gl.draws[0].texture, context->font->surface->texture);
  ASSERT_GE(gl.draws[0].vertices.size(), 20u);
  for (int glyph = 0; glyph < 5; ++glyph) {
    // Each quad has four vertices, so glyph 4 reads index 16, within the 20 asserted above. The
    // first corner is at 320 - 40 * 0.5 = 300.
    const RecordedVertex& corner = gl.draws[0].vertices[glyph * 4];
    EXPECT_EQ(corner.x, 300 + glyph * 8) << "glyph " << glyph;
    EXPECT_EQ(corner.y, 100) << "glyph " << glyph;
    EXPECT_EQ(corner.red, 255) << "the current colour tints the glyph";
    EXPECT_EQ(corner.green, 0);
  }
}
