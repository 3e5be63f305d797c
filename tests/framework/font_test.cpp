// Tests of TrueType text: loading a font from the data folder, measuring (kerning, lines,
// surrogate pairs, missing characters) and drawing glyphs as textured quads of the atlas, on the
// recording device with DejaVu Sans from the system (Debian's fonts-dejavu-core).
#include "framework/font.h"

#include "host/glyph_atlas.h"
#include "host/truetype_font.h"
#include "tests/framework/drawing_fixture.h"
#include "tests/support/captured_stderr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The metrics asserted below, such as an ascent of 19, hold for this size and have to be worked
// out again if it changes.
constexpr int kPixelSize = 24;

// Gives each test a font loaded through the public call from a copy in the data folder, on top of
// the recording device and context of DrawingTest.
class FontTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests may use the
    // font without checking it for null.
    ASSERT_TRUE(std::filesystem::exists(kDejaVuSans)) << "scripts/setup installs fonts-dejavu-core";
    // The loader looks names up under the data folder, as the "data/" in its messages shows, so
    // the system's file has to be copied there first.
    std::filesystem::copy_file(kDejaVuSans, folder.Data("DejaVuSans.ttf"));
    font = qv_graphics_LoadFont(String::FromChars("DejaVuSans.ttf"), kPixelSize);
    ASSERT_NE(font, nullptr);
  }

  // The measured width in whole pixels, with kerning applied and the fraction rounded up.
  int Width(const char16_t* text) {
    return qv_graphics_MeasureFontText(font, String::FromWide(text)).width;
  }
  // The unrounded advance of one glyph, without kerning. Expected widths are summed from these
  // fractions and rounded once at the end, as measuring does.
  float Advance(uint32_t codepoint) { return font->face->Glyph(codepoint).advance; }

  DataFolder folder;
  qv_graphics_Font* font = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Loading

TEST_F(FontTest, MissingAndCorruptFilesGiveNullAndOneLine) {
  {
    // The inner block closes the stream, which writes out its buffer, before the loader opens the
    // file.
    std::ofstream text(folder.Data("notes.ttf"));
    text << "not a font at all, just some words in a file with a font's name";
  }
  // An empty path names the data folder itself, which exists but is no regular file, so its
  // message differs from that of a missing file.
  struct Case {
    const char* name;
    const char* path;
    int pixelSize;
    const char* line;
  } const kCases[] = {
      {"missing file", "nope.ttf", kPixelSize, "Cannot load font \"data/nope.ttf\": not found\n"},
      {"a folder", "", kPixelSize, "Cannot load font \"data/\": not a regular file\n"},
      {"text with a font's name", "notes.ttf", kPixelSize,
       "Cannot load font \"data/notes.ttf\": table directory past the end of the file\n"},
      {"absurd pixel size", "DejaVuSans.ttf", 100000,
       "Cannot load font \"data/DejaVuSans.ttf\": pixel size outside 1 to 512\n"},
  };
  for (const Case& c : kCases) {
    // Starts as a valid font, so that the null check below can pass only if the call really
    // returned null.
    qv_graphics_Font* loaded = font;
    std::string printed = CapturedStderr(
        [&] { loaded = qv_graphics_LoadFont(String::FromChars(c.path), c.pixelSize); });
    EXPECT_EQ(loaded, nullptr) << c.name;
    // Comparing the whole captured text also catches a second line or a missing line feed.
    EXPECT_EQ(printed, c.line) << c.name;
  }
}

TEST_F(FontTest, AFontAnswersItsSizeAndCharacters) {
  EXPECT_EQ(font->PixelSize(), kPixelSize);
  EXPECT_EQ(font->LineHeight(), kPixelSize);  // DejaVu Sans has no line gap
  // With a line height of 24 this leaves 5 pixels below the baseline. The drawing tests add the
  // ascent to a line's top to find its baseline.
  EXPECT_EQ(font->Ascent(), 19);
  EXPECT_EQ(font->HasChar('A'), 1);
  EXPECT_EQ(font->HasChar(0xE9), 1);
  // This code point does not fit in 16 bits, so the lookup has to work on full code points and not
  // on UTF-16 units.
  EXPECT_EQ(font->HasChar(0x1D538), 1);
  EXPECT_EQ(font->HasChar(0x4E00), 0);
  // -1 and 0x110000 lie just outside Unicode's range of 0 to 0x10FFFF; both are answered with 0
  // and raise nothing.
  EXPECT_EQ(font->HasChar(-1), 0);
  EXPECT_EQ(font->HasChar(0x110000), 0);
  EXPECT_EQ(font->AtlasFull(), 0);
}

// ---------------------------------------------------------------------------------------------
// Measuring

TEST_F(FontTest, KernedPairsMeasureLessThanTheirAdvances) {
  struct Case {
    const char16_t* pair;
    uint32_t first, second;
    bool kerned;
  } const kCases[] = {
      {u"AV", 'A', 'V', true},
      {u"To", 'T', 'o', true},
      {u"LT", 'L', 'T', true},
      {u"HH", 'H', 'H', false},
  };
  for (const Case& c : kCases) {
    // The sum is rounded once: advances of 7.4 and 7.4 give 15, where rounding each would give 16.
    const int sum = static_cast<int>(std::ceil(Advance(c.first) + Advance(c.second)));
    if (c.kerned) {
      // Both sides are whole pixels, so the kerning must carry the width across a pixel boundary.
      // A pair going from 30.9 to 30.2 would still measure 31 and fail here, which matters when
      // choosing pairs or another size.
      EXPECT_LT(Width(c.pair), sum) << static_cast<char>(c.first) << static_cast<char>(c.second);
    } else {
      EXPECT_EQ(Width(c.pair), sum) << static_cast<char>(c.first) << static_cast<char>(c.second);
    }
  }
}

TEST_F(FontTest, MeasureCountsCharactersLinesAndSurrogatePairs) {
  const int line = font->LineHeight();
  // U+E000 is a private use character taken here as one the font lacks, so its advance is that of
  // the missing glyph.
  const float missing = Advance(0xE000);
  struct Case {
    const char* name;
    // A hex escape takes in all hex digits that follow it. The unpaired high surrogate is
    // therefore followed by 'x', where a letter such as 'a' would become part of the number.
    const char16_t* text;
    float width;  // before rounding up
    int height;
  } const kCases[] = {
      {"empty text: one empty line", u"", 0, line},
      {"e acute", u"\u00e9", Advance(0xE9), line},
      {"a surrogate pair is one character", u"\U0001D538", Advance(0x1D538), line},
      {"an unpaired high surrogate is U+FFFD", u"\xD835x", Advance(0xFFFD) + Advance('x'), line},
      {"an unpaired low surrogate is U+FFFD", u"\xDD38", Advance(0xFFFD), line},
      {"a character the font lacks takes the missing glyph's room", u"\u4e00\u4e01", 2 * missing,
       line},
      {"control characters take no room", u"a\tb\r", Advance('a') + Advance('b'), line},
      {"two lines: the wider one", u"i\nWW", 2 * Advance('W'), 2 * line},
      {"a trailing line feed starts an empty line", u"i\n", Advance('i'), 2 * line},
  };
  for (const Case& c : kCases) {
    qv_graphics_TextSize size = qv_graphics_MeasureFontText(font, String::FromWide(c.text));
    // The expected width is that of the widest line, rounded up after summing; for "i\nWW" that is
    // two advances of W, and the i adds nothing.
    EXPECT_EQ(size.width, static_cast<int>(std::ceil(c.width))) << c.name;
    EXPECT_EQ(size.height, c.height) << c.name;
  }
  EXPECT_NE(Advance(0x1D538), missing) << "the pair's own glyph, not the missing one";
}

TEST_F(FontTest, ANullFontMeasuresNothingAndDrawsNothing) {
  qv_graphics_TextSize size = qv_graphics_MeasureFontText(nullptr, String::FromChars("AV"));
  EXPECT_EQ(size.width, 0);
  // A null font has no line height, so even the height is 0, unlike empty text in a real font,
  // which is one line high.
  EXPECT_EQ(size.height, 0);
  // Drawing needs an open frame; with one open, the count of 0 below is due to the null font.
  BeginFrame();
  qv_graphics_DrawFontText(nullptr, String::FromChars("AV"), 10, 10, 0, 0);
  EXPECT_EQ(device->Count("DrawSurfaceRect"), 0);
}

// ---------------------------------------------------------------------------------------------
// Drawing

TEST_F(FontTest, GlyphsAreQuadsOfTheAtlasAtTheirPenPositions) {
  BeginFrame();
  qv_graphics_DrawFontText(font, String::FromWide(u"AV \u00e9\u4e00"), 100, 50, 0, 0);
  std::vector<RecordingDevice::Call> quads = device->CallsOf("DrawSurfaceRect");
  ASSERT_EQ(quads.size(), 4u) << "A, V, e acute and the missing glyph's box; the space has none";
  const gxtkGlyph& a = font->face->Glyph('A');
  const gxtkGlyph& v = font->face->Glyph('V');
  // The four glyphs are expected on the atlas's first page, so that one surface serves the whole
  // text.
  gxtkSurface* page = font->face->atlas->Page(0);
  for (const RecordingDevice::Call& quad : quads)
    EXPECT_EQ(quad.surface, page);
  // With yalign 0 the given y is the top of the text, so the baseline is at 50 + 19 = 69.
  const float baseline = 50 + static_cast<float>(font->Ascent());
  // A: pen 0; V: pen after A's advance and the pair's kerning, each rounded to a whole pixel.
  EXPECT_EQ(quads[0].args[0], 100 + a.left);
  // The recorded arguments are x, y, the corner inside the atlas, width and height. The glyph's
  // top is an offset downwards from the baseline, negative for ink above it.
  EXPECT_EQ(quads[0].args[1], baseline + a.top);
  EXPECT_EQ(quads[0].args[4], a.width);
  EXPECT_EQ(quads[0].args[5], a.height);
  const float penV = a.advance + font->face->Kerning(a, v);
  // The pen is rounded to the nearest pixel before the glyph's left offset is added: a pen of 15.3
  // gives floor(115.8) = 115.
  EXPECT_EQ(quads[1].args[0], std::floor(100 + penV + 0.5f) + v.left);
  EXPECT_EQ(quads[1].args[2], v.atlasX);
  EXPECT_EQ(quads[1].args[3], v.atlasY);
}

TEST_F(FontTest, AlignmentMovesEachLineByItsOwnWidth) {
  BeginFrame();
  qv_graphics_DrawFontText(font, String::FromWide(u"i\nWWW"), 300, 200, 0.5f, 1);
  std::vector<RecordingDevice::Call> quads = device->CallsOf("DrawSurfaceRect");
  // One quad for the i and three for the W's; the line feed draws nothing.
  ASSERT_EQ(quads.size(), 4u);
  const gxtkGlyph& i = font->face->Glyph('i');
  const gxtkGlyph& w = font->face->Glyph('W');
  const int line = font->LineHeight();
  const float top = 200 - 2 * line;  // yalign 1: the two lines end at y
  EXPECT_EQ(quads[0].args[0], 300 - std::floor(std::ceil(i.advance) * 0.5f) + i.left);
  EXPECT_EQ(quads[0].args[1], top + font->Ascent() + i.top);
  EXPECT_EQ(quads[1].args[0], 300 - std::floor(std::ceil(3 * w.advance) * 0.5f) + w.left);
  // The second baseline is one line height further down: 152 + 24 + 19 = 195.
  EXPECT_EQ(quads[1].args[1], top + line + font->Ascent() + w.top);
}

TEST_F(FontTest, DrawingTwiceBakesOnceAndGoesOnlyThroughTheDevice) {
  BeginFrame();
  const String text = String::FromChars("Score 12345");
  qv_graphics_DrawFontText(font, text, 10, 10, 0, 0);
  const size_t uploads = gl.uploads.size();
  EXPECT_EQ(uploads, 10u) << "one upload per inked character: S c o r e 1 2 3 4 5";
  // Drops the first drawing's quads so that the count of 10 below belongs to the second drawing
  // alone.
  device->calls.clear();
  qv_graphics_DrawFontText(font, text, 10, 10, 0, 0);
  EXPECT_EQ(gl.uploads.size(), uploads) << "the second frame bakes nothing";
  EXPECT_EQ(device->Count("DrawSurfaceRect"), 10);
  EXPECT_EQ(gl.CallCount("glDrawElements"), 0) << "the device draws; the text does not";
}

TEST_F(FontTest, DrawingOutsideRenderIsARuntimeError) {
  // No BeginFrame here: the font is valid, so the error comes from the missing frame.
  EXPECT_EQ(
      RaisedMessage([this] { qv_graphics_DrawFontText(font, String::FromChars("x"), 0, 0, 0, 0); }),
      kDrawFontTextOutsideRenderMessage);
}

}  // namespace
