// Real pixels of text: the default font drawn through the framework, the real device and the
// real OpenGL driver into a window, read back and compared with the glyphs in the font image.
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/text.h"
#include "host/graphics_device.h"
#include "host/program_entry.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCellWidth = 10;   // font cell, with a 1-pixel undrawn border each side
constexpr int kGlyphWidth = 8;
constexpr int kGlyphHeight = 16;
constexpr int kFirstChar = 32;

// The program reads data/vexo_font.png from its working directory: run from the source tree.
class SourceTreeDirectory {
 public:
  SourceTreeDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(HURLBANE_SOURCE_DIR);
  }
  ~SourceTreeDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// The glyph bits of the font file: lit[(code - 32)][y][x] for the 8 x 16 glyph inside each cell.
struct FontBits {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;

  bool Lit(int code, int x, int y) const {
    int px = (code - kFirstChar) * kCellWidth + 1 + x;
    return rgba[(static_cast<size_t>(y) * width + px) * 4 + 3] > 127;
  }
};

FontBits ReadFontBits() {
  FontBits bits;
  int channels = 0;
  unsigned char* pixels = stbi_load("data/vexo_font.png", &bits.width, &bits.height, &channels, 4);
  if (pixels != nullptr) {
    bits.rgba.assign(pixels, pixels + static_cast<size_t>(bits.width) * bits.height * 4);
    stbi_image_free(pixels);
  }
  return bits;
}

bool IsWhite(const uint8_t* p) { return p[0] > 250 && p[1] > 250 && p[2] > 250; }
bool IsBlack(const uint8_t* p) { return p[0] < 5 && p[1] < 5 && p[2] < 5; }

}  // namespace

TEST(TextPixels, DeathCentredShowsTheFontsGlyphsInsideItsBoxOnly) {
  TestWindow window;
  HURLBANE_OPEN_TEST_WINDOW_OR_SKIP(window);
  SourceTreeDirectory sourceTree;
  FontBits font = ReadFontBits();
  ASSERT_EQ(font.width, 960);
  ASSERT_EQ(font.height, kGlyphHeight);

  InitFrameworkGlobals();
  gxtkGraphics* device = new gxtkGraphics;
  device->width = window.FramebufferWidth();
  device->height = window.FramebufferHeight();
  qv_graphics_GraphicsContext* context = new qv_graphics_GraphicsContext;
  context->device = device;
  graphicsContext = context;
  qv_graphics_UseDefaultFont();
  ASSERT_NE(context->font.get(), nullptr) << "data/vexo_font.png did not load";

  const std::string text = "DEATH";
  device->BeginRender();
  qv_graphics_BeginRender();
  qv_graphics_ClearScreen(0, 0, 0);
  qv_graphics_DrawText(String::FromChars(text.c_str()), 320, 100, 0.5f, 0);
  qv_graphics_EndRender();
  device->EndRender();

  std::vector<uint8_t> screen = window.ReadPixels(0, 0, TestWindow::kWidth, TestWindow::kHeight);
  InitFrameworkGlobals();

  // The text's box: x 300..339, y 100..115.
  constexpr int kLeft = 300, kTop = 100;
  const int right = kLeft + static_cast<int>(text.size()) * kGlyphWidth;
  const int bottom = kTop + kGlyphHeight;
  int litInside = 0, mismatches = 0, litOutside = 0;
  for (int y = 0; y < TestWindow::kHeight; ++y) {
    for (int x = 0; x < TestWindow::kWidth; ++x) {
      const uint8_t* p = &screen[(static_cast<size_t>(y) * TestWindow::kWidth + x) * 4];
      bool inside = x >= kLeft && x < right && y >= kTop && y < bottom;
      if (!inside) {
        if (!IsBlack(p)) ++litOutside;
        continue;
      }
      int glyph = (x - kLeft) / kGlyphWidth;
      bool expected = font.Lit(text[glyph], (x - kLeft) % kGlyphWidth, y - kTop);
      if (expected) ++litInside;
      if (expected ? !IsWhite(p) : !IsBlack(p)) {
        if (mismatches < 10) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << ", " << int(p[1])
                        << ", " << int(p[2]) << "; expected " << (expected ? "white" : "black");
        }
        ++mismatches;
      }
    }
  }
  EXPECT_GT(litInside, 40) << "the five glyphs light a fair share of their box";
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(litOutside, 0) << "nothing is drawn outside the text's box";
}

// The measured box is where the text's glyphs are drawn, cell by cell as the font file holds them,
// and a text aligned by the box's far corner (x + width, y + height; alignment 1, 1) lights exactly
// the pixels it lights aligned by the near one: a size off by one pixel would move it.
TEST(TextPixels, MeasuredBoxIsWhereTheTextIsDrawn) {
  TestWindow window;
  HURLBANE_OPEN_TEST_WINDOW_OR_SKIP(window);
  SourceTreeDirectory sourceTree;
  FontBits font = ReadFontBits();
  ASSERT_EQ(font.height, kGlyphHeight);

  InitFrameworkGlobals();
  gxtkGraphics* device = new gxtkGraphics;
  device->width = window.FramebufferWidth();
  device->height = window.FramebufferHeight();
  qv_graphics_GraphicsContext* context = new qv_graphics_GraphicsContext;
  context->device = device;
  graphicsContext = context;
  qv_graphics_UseDefaultFont();
  ASSERT_NE(context->font.get(), nullptr) << "data/vexo_font.png did not load";

  const std::string text = "[HURLBANE]_|";
  const qv_graphics_TextSize size = qv_graphics_MeasureText(String::FromChars(text.c_str()));
  constexpr int kLeft = 100, kTop = 200;
  auto drawn = [&](float x, float y, float align) {
    device->BeginRender();
    qv_graphics_BeginRender();
    qv_graphics_ClearScreen(0, 0, 0);
    qv_graphics_DrawText(String::FromChars(text.c_str()), x, y, align, align);
    qv_graphics_EndRender();
    device->EndRender();
    return window.ReadPixels(0, 0, TestWindow::kWidth, TestWindow::kHeight);
  };
  std::vector<uint8_t> nearCorner = drawn(kLeft, kTop, 0);
  std::vector<uint8_t> farCorner =
      drawn(static_cast<float>(kLeft + size.width), static_cast<float>(kTop + size.height), 1);
  InitFrameworkGlobals();

  EXPECT_EQ(size.width, static_cast<int>(text.size()) * kGlyphWidth);
  EXPECT_EQ(size.height, kGlyphHeight);
  const int glyphWidth = size.width / static_cast<int>(text.size());
  int litInside = 0, mismatches = 0;
  for (int y = 0; y < TestWindow::kHeight; ++y) {
    for (int x = 0; x < TestWindow::kWidth; ++x) {
      const uint8_t* p = &nearCorner[(static_cast<size_t>(y) * TestWindow::kWidth + x) * 4];
      bool inside = x >= kLeft && x < kLeft + size.width && y >= kTop && y < kTop + size.height;
      bool expected =
          inside && font.Lit(text[(x - kLeft) / glyphWidth], (x - kLeft) % glyphWidth, y - kTop);
      litInside += expected;
      if (expected ? !IsWhite(p) : !IsBlack(p)) {
        if (mismatches < 10)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is wrong";
        ++mismatches;
      }
    }
  }
  EXPECT_GT(litInside, 100) << "the glyphs light a fair share of the box";
  EXPECT_EQ(mismatches, 0);
  EXPECT_TRUE(nearCorner == farCorner) << "aligned by the far corner, the text moved";
}
