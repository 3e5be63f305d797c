// gxtkFont over the system's DejaVu Sans (Debian's fonts-dejavu-core): glyph lookup, metrics and
// kerning, the checks that refuse malformed files, glyph outlines that fail their check, and the
// glyph atlas with its pages, through the recording OpenGL fake.
#include "host/truetype_font.h"
#include "host/glyph_atlas.h"
#include "tests/support/recording_gl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Several mutations below rely on this font's own layout: it has GPOS and kern tables, a composite
// e acute and 32-bit glyph locations. Another font here would need those offsets checked again.
constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPixelSize = 24;

// A file that can't be opened gives an empty vector, not an error, because the stream iterator
// then equals the end iterator at once. SetUp's size check turns that into a readable failure.
std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Font files are big-endian: bytes 0x07 0x6D read as 0x076D, 1901. There is no range check, so the
// caller must keep at + 1 inside the vector.
uint32_t Get16(const std::vector<uint8_t>& b, size_t at) {
  return b[at] << 8 | b[at + 1];
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return Get16(b, at) << 16 | Get16(b, at + 2);
}
// Keeps only the low 16 bits of v. Patches leave the file's length and the directory's checksums
// as they were, so a case changes just the field it aims at.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v >> 8);
  b[at + 1] = static_cast<uint8_t>(v);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v >> 16);
  Put16(b, at + 2, v & 0xFFFF);
}

// The directory entry of tag: its position in the directory (the table's offset is at +8).
size_t Entry(const std::vector<uint8_t>& b, const char* tag) {
  // The table count is at byte 4, and 16-byte records follow the 12-byte header, so record 2
  // starts at byte 44. A missing tag fails the test without stopping it, and the caller goes on
  // with offset 0.
  for (uint32_t i = 0; i < Get16(b, 4); ++i) {
    size_t entry = 12 + 16 * size_t{i};
    if (std::memcmp(&b[entry], tag, 4) == 0)
      return entry;
  }
  ADD_FAILURE() << "no table " << tag;
  return 0;
}
// Offsets in the directory count from the start of the file, so the result can index b directly.
// The table's length is at +12 of the same entry, which some mutations below shrink.
size_t Table(const std::vector<uint8_t>& b, const char* tag) {
  return Get32(b, Entry(b, tag) + 8);
}

// The glyph number of codepoint, through a font made of the bytes.
int GlyphOf(const std::vector<uint8_t>& bytes, uint32_t codepoint) {
  // A refused font gives -1, while 0 is the glyph for missing characters, so a caller that needs a
  // real glyph checks for more than 0.
  gxtkFont* font = MakeTrueTypeFont(bytes, kPixelSize, nullptr);
  return font == nullptr ? -1 : font->Glyph(codepoint).glyphIndex;
}

// Byte offset of a glyph's outline in the file (DejaVu Sans has 32-bit glyph locations).
size_t GlyphStart(const std::vector<uint8_t>& b, int glyph) {
  // Each location is a 4-byte offset relative to glyf, not to the file: glyph 36 has its entry 144
  // bytes into loca.
  return Table(b, "glyf") + Get32(b, Table(b, "loca") + 4 * size_t(glyph));
}

// GoogleTest builds a new fixture for each test, so a test may patch dejaVu itself without
// touching the next one. The table-driven tests patch a copy instead, since their cases run one
// after another within a single test.
class TrueTypeFont : public ::testing::Test {
 protected:
  void SetUp() override {
    dejaVu = ReadFile(kDejaVuSans);
    // A fatal failure in SetUp skips the test body, so the unchecked byte helpers never run on an
    // empty vector.
    ASSERT_GT(dejaVu.size(), 100000u) << kDejaVuSans << " is missing: scripts/setup installs it";
  }
  std::vector<uint8_t> dejaVu;
};

// ---------------------------------------------------------------------------------------------
// Characters and metrics

TEST_F(TrueTypeFont, CharactersFindTheirOwnGlyphsAndMissingOnesTheMissingGlyph) {
  gxtkFont* font = MakeTrueTypeFont(dejaVu, kPixelSize, nullptr);
  ASSERT_NE(font, nullptr);
  struct Case {
    const char* name;
    uint32_t codepoint;
    bool held;
  } const kCases[] = {
      {"ASCII letter", 'A', true},
      {"Latin-1 letter e acute", 0xE9, true},
      {"Greek omega", 0x3C9, true},
      {"past the BMP: double-struck capital A", 0x1D538, true},
      {"CJK ideograph, not in the font", 0x4E00, false},
      {"private use, not in the font", 0xE000, false},
      {"past Unicode", 0x110000, false},
  };
  // U+E000 is not in the font, so its advance stands for the missing glyph's, and the other absent
  // characters must match it exactly.
  const float missingAdvance = font->Glyph(0xE000).advance;
  EXPECT_GT(missingAdvance, 0) << "the missing-character glyph (a box) has an advance";
  for (const Case& c : kCases) {
    const gxtkGlyph& glyph = font->Glyph(c.codepoint);
    EXPECT_EQ(font->HasCodepoint(c.codepoint), c.held) << c.name;
    // Glyph 0 is the missing glyph, so HasCodepoint and the glyph number must agree in both
    // directions.
    EXPECT_EQ(glyph.glyphIndex != 0, c.held) << c.name;
    if (!c.held) {
      EXPECT_EQ(glyph.advance, missingAdvance) << c.name;
    }
  }
}

TEST_F(TrueTypeFont, MetricsScaleWithThePixelSize) {
  gxtkFont* small = MakeTrueTypeFont(dejaVu, 12, nullptr);
  gxtkFont* large = MakeTrueTypeFont(dejaVu, 48, nullptr);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  // 48 is four times 12. The narrow tolerance demands fractional advances: rounding to whole
  // pixels at size 12 would have its error multiplied by four.
  EXPECT_NEAR(large->Glyph('M').advance, 4 * small->Glyph('M').advance, 0.01f);
  // DejaVu Sans: ascent 1901, descent -483, line gap 0 in 2048 units a em.
  EXPECT_EQ(large->ascent, 38);
  // The pixel size sets the line height, not the em: ascent to descent is 1901 + 483 = 2384 units,
  // so the scale is 48 / 2384 and the ascent 1901 * 48 / 2384 = 38.3, kept as 38. Scaling by the
  // em would give a line of about 56.
  EXPECT_EQ(large->lineHeight, 48);
  EXPECT_GT(large->Glyph('W').advance, large->Glyph('i').advance);
}

TEST_F(TrueTypeFont, KerningComesFromTheFontsPairs) {
  gxtkFont* font = MakeTrueTypeFont(dejaVu, kPixelSize, nullptr);
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->HasKerning());
  // Kerning is in pixels at the font's size, and negative values pull the second glyph closer.
  EXPECT_LT(font->Kerning(font->Glyph('A'), font->Glyph('V')), -0.5f) << "A and V tuck together";
  EXPECT_LT(font->Kerning(font->Glyph('T'), font->Glyph('o')), -0.5f);
  EXPECT_EQ(font->Kerning(font->Glyph('H'), font->Glyph('H')), 0.0f) << "straight stems: no pair";
}

// A GPOS whose lookup list runs past the file is switched off; the kern table still kerns.
TEST_F(TrueTypeFont, AGposThatDoesNotFitLeavesTheKernTable) {
  // The word at GPOS + 8 is the lookup list's offset from the start of GPOS, and the list opens
  // with its count. 0xFFFF claims 65535 two-byte offsets, 131070 bytes.
  Put16(dejaVu, Table(dejaVu, "GPOS") + Get16(dejaVu, Table(dejaVu, "GPOS") + 8), 0xFFFF);
  gxtkFont* font = MakeTrueTypeFont(dejaVu, kPixelSize, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_FALSE(font->rasteriser == nullptr);
  EXPECT_LT(font->Kerning(font->Glyph('A'), font->Glyph('V')), -0.5f);
}

// ---------------------------------------------------------------------------------------------
// Files and sizes refused

TEST_F(TrueTypeFont, BadFilesAndSizesGiveNullWithTheirReason) {
  using Mutate = std::function<void(std::vector<uint8_t>&)>;
  struct Case {
    const char* name;
    Mutate mutate;
    int pixelSize;
    const char* reason;
  };
  // The expected reason also fixes the order of the checks. Text read as a header claims 0x7878
  // tables, so the directory check refuses it before its signature matters; twelve zero bytes
  // claim no tables and get as far as the signature. In the descent case, 1901 - 32767 leaves a
  // negative height.
  const Case kCases[] = {
      // Sizes
      {"pixel size 0", [](auto&) {}, 0, "pixel size outside 1 to 512"},
      {"negative pixel size", [](auto&) {}, -5, "pixel size outside 1 to 512"},
      {"pixel size 513", [](auto&) {}, 513, "pixel size outside 1 to 512"},
      {"pixel size INT_MAX", [](auto&) {}, INT_MAX, "pixel size outside 1 to 512"},
      // Not fonts
      {"empty file", [](auto& b) { b.clear(); }, kPixelSize, "too short for a font"},
      {"a text file", [](auto& b) { b.assign(200, 'x'); }, kPixelSize,
       "table directory past the end of the file"},
      {"twelve zero bytes", [](auto& b) { b.assign(12, 0); }, kPixelSize,
       "not a TrueType or OpenType font"},
      {"empty collection",
       [](auto& b) {
         // The number of fonts in a collection is the 32-bit value at byte 8, left at zero here.
         b.assign(16, 0);
         std::memcpy(b.data(), "ttcf", 4);
       },
       kPixelSize, "empty font collection"},
      // Cut short
      {"directory cut", [](auto& b) { b.resize(100); }, kPixelSize,
       "table directory past the end of the file"},
      {"half the file", [](auto& b) { b.resize(b.size() / 2); }, kPixelSize,
       "table past the end of the file"},
      // Outlines this loader does not read
      {"CFF outlines", [](auto& b) { std::memcpy(&b[Entry(b, "glyf")], "CFF ", 4); }, kPixelSize,
       "CFF outlines, which this loader does not read"},
      // Tables with impossible values
      {"no glyphs", [](auto& b) { Put16(b, Table(b, "maxp") + 4, 0); }, kPixelSize, "no glyphs"},
      {"glyph location format 2", [](auto& b) { Put16(b, Table(b, "head") + 50, 2); }, kPixelSize,
       "unknown glyph location format"},
      {"no horizontal metrics", [](auto& b) { Put16(b, Table(b, "hhea") + 34, 0); }, kPixelSize,
       "no horizontal metrics"},
      {"descent above ascent", [](auto& b) { Put16(b, Table(b, "hhea") + 6, 0x7FFF); }, kPixelSize,
       "no line height"},
      {"hmtx shorter than its metrics", [](auto& b) { Put32(b, Entry(b, "hmtx") + 12, 100); },
       kPixelSize, "horizontal metrics past their table"},
      {"loca shorter than the glyph count", [](auto& b) { Put32(b, Entry(b, "loca") + 12, 100); },
       kPixelSize, "glyph locations past their table"},
      {"no Unicode character map",
       [](auto& b) {
         size_t cmap = Table(b, "cmap");
         // Each 8-byte record starts with its platform number. Marking every one as 1, Macintosh,
         // leaves no map that counts as Unicode though the subtables are intact.
         for (uint32_t i = 0; i < Get16(b, cmap + 2); ++i)
           Put16(b, cmap + 4 + 8 * i, 1);
       },
       kPixelSize, "no Unicode character map"},
      {"character map groups past the end",
       [](auto& b) {
         size_t cmap = Table(b, "cmap");
         size_t last = cmap + 4 + 8 * (Get16(b, cmap + 2) - 1);  // (3, 10), format 12
         // The group count of a format 12 map is at +12. At 12 bytes a group, 0x10000000 groups
         // need 3 GiB, far past the file.
         Put32(b, cmap + Get32(b, last + 4) + 12, 0x10000000);
       },
       kPixelSize, "character map past the end of the file"},
      // The format 4 map is chosen once the full-range maps are marked Macintosh; its binary
      // search steps by the header's numbers, which must be the one consistent set.
      {"format 4 map with a wrong search header",
       [](auto& b) {
         size_t cmap = Table(b, "cmap");
         size_t format4 = 0;
         for (uint32_t i = 0; i < Get16(b, cmap + 2); ++i) {
           size_t record = cmap + 4 + 8 * i;
           size_t sub = cmap + Get32(b, record + 4);
           if (Get16(b, sub) == 4) {
             format4 = sub;
           } else {
             Put16(b, record, 1);
           }
         }
         // The search range at +8 is twice the largest power of two not above the segment count.
         // With 100 segments it would be 128, and this patch would make it 512.
         Put16(b, format4 + 8, Get16(b, format4 + 8) * 4);
       },
       kPixelSize, "character map with a wrong search header"},
  };
  for (const Case& c : kCases) {
    // A fresh copy for each case keeps one case's damage out of the next.
    std::vector<uint8_t> bytes = dejaVu;
    c.mutate(bytes);
    // The placeholder shows up in the comparison if the loader returns null without setting a
    // reason.
    const char* reason = "unset";
    EXPECT_EQ(MakeTrueTypeFont(bytes, c.pixelSize, &reason), nullptr) << c.name;
    EXPECT_STREQ(reason, c.reason) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Glyphs baked into the atlas

TEST_F(TrueTypeFont, BakingAGlyphUploadsItsCoverageIntoALuminanceAlphaPage) {
  RecordingGl gl;
  gxtkFont* font = MakeTrueTypeFont(dejaVu, kPixelSize, nullptr);
  ASSERT_NE(font, nullptr);
  // Pages are allocated on demand, so making a font costs no texture.
  EXPECT_EQ(gl.CallCount("glTexImage2D"), 0) << "no texture before the first glyph";
  const gxtkGlyph& a = font->BakedGlyph('A');
  ASSERT_EQ(a.state, gxtkGlyph::Baked);
  ASSERT_EQ(gl.allocations.size(), 1u);
  EXPECT_EQ(gl.allocations[0].width, GlyphAtlasPageSide(kPixelSize));
  EXPECT_EQ(gl.allocations[0].format, kGlLuminanceAlpha);
  ASSERT_EQ(gl.uploads.size(), 1u);
  const RecordedTexImage& upload = gl.uploads[0];
  EXPECT_EQ(upload.width, a.width);
  EXPECT_EQ(upload.height, a.height);
  EXPECT_EQ(upload.x, a.atlasX);
  EXPECT_EQ(upload.y, a.atlasY);
  EXPECT_GE(a.atlasX, kGlyphAtlasBorder);
  int full = 0;
  // Each texel is two bytes, luminance then alpha, so the loop steps by pairs and counts the
  // texels that are fully covered.
  for (size_t i = 0; i + 1 < upload.pixels.size(); i += 2) {
    EXPECT_EQ(upload.pixels[i], upload.pixels[i + 1]) << "luminance equals alpha (premultiplied)";
    full += upload.pixels[i + 1] == 255;
  }
  EXPECT_GT(full, 20) << "the A's strokes cover whole pixels";
  // The top of an A stands about the cap height above the baseline; its foot on it.
  EXPECT_LT(a.top, -kPixelSize / 2);
  // Y grows downwards from the baseline, so top is negative for a letter standing on it: a top of
  // -15 with a height of 15 ends at 0.
  EXPECT_EQ(a.top + a.height, 0);

  font->BakedGlyph('A');
  EXPECT_EQ(gl.uploads.size(), 1u) << "a glyph is baked once";
  const gxtkGlyph& space = font->BakedGlyph(' ');
  // NoBitmap is also the normal state of a blank glyph, which still has to move the pen by its
  // advance.
  EXPECT_EQ(space.state, gxtkGlyph::NoBitmap);
  EXPECT_GT(space.advance, 0);
  EXPECT_EQ(gl.uploads.size(), 1u) << "a space has nothing to upload";
}

TEST_F(TrueTypeFont, GlyphsBeyondTheLastPageAreNotBakedAndSetFull) {
  RecordingGl gl;
  gl.keepVertices = false;
  // The largest allowed size fills the pages with the fewest glyphs.
  gxtkFont* font = MakeTrueTypeFont(dejaVu, kMaxFontPixelSize, nullptr);
  ASSERT_NE(font, nullptr);
  uint32_t codepoint = 'A';
  // The loop steps once more after the glyph that set full, so codepoint + 1 below has not been
  // tried yet. Reaching 0x250 without filling the atlas fails the assertion that follows.
  for (; codepoint < 0x250 && !font->atlas->full; ++codepoint)
    font->BakedGlyph(codepoint);
  ASSERT_TRUE(font->atlas->full) << "2048-texel pages hold a few dozen 512-pixel glyphs";
  EXPECT_EQ(font->atlas->PageCount(), kGlyphAtlasMaxPages);
  EXPECT_EQ(gl.allocations.size(), static_cast<size_t>(kGlyphAtlasMaxPages));
  // Taken once the atlas is full: neither the refused glyph nor the second request for A may add
  // an upload.
  const size_t uploads = gl.uploads.size();
  EXPECT_EQ(font->BakedGlyph(codepoint + 1).state, gxtkGlyph::NoBitmap);
  EXPECT_GT(font->Glyph(codepoint + 1).advance, 0) << "an unbaked glyph keeps its advance";
  EXPECT_EQ(font->BakedGlyph('A').state, gxtkGlyph::Baked) << "baked glyphs stay";
  EXPECT_EQ(gl.uploads.size(), uploads);
  EXPECT_EQ(gl.allocations.size(), static_cast<size_t>(kGlyphAtlasMaxPages));
}

// Outlines that fail their check: the glyph draws nothing; the rest of the font works.
TEST_F(TrueTypeFont, GlyphsWithBadOutlinesAreNotBaked) {
  using Mutate = std::function<void(std::vector<uint8_t>&, int glyph)>;
  struct Case {
    const char* name;
    uint32_t codepoint;
    Mutate mutate;
  } const kCases[] = {
      {"outline starting 4 bytes before the end of glyf", 'B',
       [](auto& b, int glyph) {
         // A glyph's header alone takes 10 bytes, and only 4 are left from here to the end of
         // glyf.
         Put32(b, Table(b, "loca") + 4 * size_t(glyph), Get32(b, Entry(b, "glyf") + 12) - 4);
       }},
      {"composite e acute containing itself", 0xE9,
       [](auto& b, int glyph) {
         size_t start = GlyphStart(b, glyph);
         // The contour count is signed, and a negative one marks a composite; without the cast it
         // would read as a large positive number. The assertion leaves only this lambda, not the
         // test.
         ASSERT_LT(static_cast<int16_t>(Get16(b, start)), 0) << "e acute is a composite";
         // After the 10-byte header come the first part's flags and, at +12, its glyph number.
         // Pointing that at the glyph itself would make unchecked expansion recurse without end.
         Put16(b, start + 12, static_cast<uint32_t>(glyph));  // its first part's glyph
       }},
      {"simple outline whose points run past it", 'C',
       [](auto& b, int glyph) {
         size_t start = GlyphStart(b, glyph);
         int contours = static_cast<int16_t>(Get16(b, start));
         ASSERT_GT(contours, 0);
         // The array at +10 holds each contour's last point number, so its last entry plus one is
         // the point count. With one contour that entry is at +10 itself.
         Put16(b, start + 10 + 2 * size_t(contours - 1), 0xFFFE);  // 65535 points
       }},
  };
  for (const Case& c : kCases) {
    RecordingGl gl;
    std::vector<uint8_t> bytes = dejaVu;
    // Looked up before the mutation, which needs the glyph number to find the bytes to patch.
    int glyph = GlyphOf(bytes, c.codepoint);
    ASSERT_GT(glyph, 0) << c.name;
    c.mutate(bytes, glyph);
    gxtkFont* font = MakeTrueTypeFont(bytes, kPixelSize, nullptr);
    // The font must still load, so a damaged outline shows only when its glyph is baked, not when
    // the file is opened.
    ASSERT_NE(font, nullptr) << c.name;
    EXPECT_EQ(font->BakedGlyph(c.codepoint).state, gxtkGlyph::NoBitmap) << c.name;
    // Advances come from the horizontal metrics, which these mutations leave alone, so text keeps
    // its spacing around the undrawn glyph.
    EXPECT_GT(font->Glyph(c.codepoint).advance, 0) << c.name;
    EXPECT_EQ(font->BakedGlyph('x').state, gxtkGlyph::Baked) << c.name;
  }
}

}  // namespace
