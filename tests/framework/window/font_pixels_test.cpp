// Real pixels of TrueType text: DejaVu Sans drawn through the framework, the real device and the
// real OpenGL driver into a window, read back and compared with the measured box and with the
// glyph's coverage as the rasteriser makes it.
#include "framework/font.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "host/graphics_device.h"
#include "host/program_entry.h"
#include "host/truetype_font.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPixelSize = 32;

// A drawing context on a real device in a real window, with a data folder holding DejaVu Sans.
class FontPixels : public ::testing::Test {
 protected:
  void SetUp() override {
    HURLBANE_OPEN_TEST_WINDOW_OR_SKIP(window);
    ASSERT_TRUE(folder.Enter());
    std::filesystem::create_directory("data");
    std::filesystem::copy_file(kDejaVuSans, "data/DejaVuSans.ttf");
    InitFrameworkGlobals();
    device = new gxtkGraphics;
    device->width = window.FramebufferWidth();
    device->height = window.FramebufferHeight();
    qv_graphics_GraphicsContext* context = new qv_graphics_GraphicsContext;
    context->device = device;
    graphicsContext = context;
    font = qv_graphics_LoadFont(String::FromChars("DejaVuSans.ttf"), kPixelSize);
    ASSERT_NE(font, nullptr);
  }
  void TearDown() override { InitFrameworkGlobals(); }

  // The screen after drawing text at (x, y) with the alignment, in the colour and alpha.
  std::vector<uint8_t> Drawn(const String& text, float x, float y, float align, float red = 255,
                             float alpha = 1) {
    device->BeginRender();
    qv_graphics_BeginRender();
    qv_graphics_ClearScreen(0, 0, 0);
    qv_graphics_SetColor(red, 255, 255);
    qv_graphics_SetAlpha(alpha);
    qv_graphics_DrawFontText(font, text, x, y, align, align);
    qv_graphics_EndRender();
    device->EndRender();
    return window.ReadPixels(0, 0, TestWindow::kWidth, TestWindow::kHeight);
  }
  static const uint8_t* Pixel(const std::vector<uint8_t>& screen, int x, int y) {
    return &screen[(static_cast<size_t>(y) * TestWindow::kWidth + x) * 4];
  }
  static bool Lit(const uint8_t* p) { return p[0] > 8 || p[1] > 8 || p[2] > 8; }

  TestWindow window;
  TemporaryFolder folder{"font-pixels"};
  gxtkGraphics* device = nullptr;
  qv_graphics_Font* font = nullptr;
};

// The ink stays inside the measured box and reaches across it; aligned by the box's far corner,
// the text lights exactly the same pixels, so the box is the size the text is laid out in.
TEST_F(FontPixels, TextLiesInItsMeasuredBox) {
  const String text = String::FromWide(u"AVery Caf\u00e9 \U0001D538 gj");
  const qv_graphics_TextSize size = qv_graphics_MeasureFontText(font, text);
  constexpr int kLeft = 60, kTop = 200;
  std::vector<uint8_t> nearCorner = Drawn(text, kLeft, kTop, 0);
  std::vector<uint8_t> farCorner = Drawn(text, static_cast<float>(kLeft + size.width),
                                         static_cast<float>(kTop + size.height), 1);
  EXPECT_EQ(size.height, kPixelSize);
  int litInside = 0, litOutside = 0;
  int inkLeft = TestWindow::kWidth, inkRight = -1, inkTop = TestWindow::kHeight, inkBottom = -1;
  for (int y = 0; y < TestWindow::kHeight; ++y) {
    for (int x = 0; x < TestWindow::kWidth; ++x) {
      if (!Lit(Pixel(nearCorner, x, y)))
        continue;
      bool inside = x >= kLeft && x < kLeft + size.width && y >= kTop && y < kTop + size.height;
      (inside ? litInside : litOutside) += 1;
      inkLeft = std::min(inkLeft, x);
      inkRight = std::max(inkRight, x);
      inkTop = std::min(inkTop, y);
      inkBottom = std::max(inkBottom, y);
    }
  }
  EXPECT_GT(litInside, 500);
  EXPECT_EQ(litOutside, 0) << "ink from x " << inkLeft << " to " << inkRight << ", y " << inkTop
                           << " to " << inkBottom;
  EXPECT_LE(inkLeft - kLeft, 2) << "the A starts at the box's left edge";
  EXPECT_LE(kLeft + size.width - 1 - inkRight, 3) << "the j ends near its right edge";
  EXPECT_LE(inkTop - kTop, 4) << "the accent and the tall letters reach its top";
  EXPECT_LE(kTop + size.height - 1 - inkBottom, 2) << "the descenders reach its bottom";
  EXPECT_TRUE(nearCorner == farCorner) << "aligned by the far corner, the text moved";
}

// An unscaled glyph at a whole-pixel position shows the rasteriser's coverage texel for texel,
// tinted by the colour and scaled by alpha.
TEST_F(FontPixels, AGlyphShowsItsCoverageInTheColourAndAlpha) {
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(kDejaVuSans, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  stbtt_fontinfo info;
  ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), 0));
  float scale = stbtt_ScaleForPixelHeight(&info, kPixelSize);
  int w, h, left, top;
  unsigned char* coverage = stbtt_GetCodepointBitmap(&info, scale, scale, 'R', &w, &h, &left, &top);
  ASSERT_NE(coverage, nullptr);

  constexpr int kX = 200, kY = 100;
  std::vector<uint8_t> screen = Drawn(String::FromChars("R"), kX, kY, 0, 0, 0.5f);
  const int originX = kX + left;
  const int originY = kY + font->Ascent() + top;
  int mismatches = 0, full = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = Pixel(screen, originX + x, originY + y);
      int expected = coverage[y * w + x] / 2;  // white-blue-green at alpha 0.5, red 0
      full += coverage[y * w + x] == 255;
      if (std::abs(p[1] - expected) > 2 || std::abs(p[2] - expected) > 2 || p[0] > 1) {
        if (mismatches < 10) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(p[0]) << ", " << int(p[1])
                        << ", " << int(p[2]) << "; expected 0, " << expected << ", " << expected;
        }
        ++mismatches;
      }
    }
  }
  stbtt_FreeBitmap(coverage, nullptr);
  EXPECT_GT(full, 50);
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
