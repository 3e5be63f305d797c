// The pixel expectations of the framework's shapes and turned, scaled and partial image frames,
// shared by every OpenGL table the device draws through: each check makes a drawing context on a
// real device in an open TestWindow, draws through the qv_graphics_* calls and reads the pixels
// back. A test program includes this header once and calls each check from a test of its own,
// with the table it tests in glApi.
//
// Use:
//   TEST_F(MyPixels, PointsAndLinesLightThePixelsTheyName) {
//     CheckPointsAndLinesLightThePixelsTheyName(window);
//   }
#pragma once

#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/shapes.h"
#include "host/graphics_device.h"
#include "host/image_decoding.h"
#include "host/program_entry.h"
#include "tests/host/window/graphics_pixel_cases.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace drawing_pixel_cases {

using graphics_pixel_cases::pixelIs;
using graphics_pixel_cases::Rgb;

constexpr Rgb kBlack = {0, 0, 0};
constexpr Rgb kWhite = {255, 255, 255};
constexpr float kQuarterTurn = 1.57079633f;

// A drawing context on a new real device the size of the window, in graphicsContext, with a frame
// begun as the host and the app device begin one and the screen cleared to black. End it with
// endFrame; the framework globals are reset when the object goes.
class Frame {
 public:
  explicit Frame(TestWindow& window) {
    InitFrameworkGlobals();
    device_ = new gxtkGraphics;
    device_->width = window.FramebufferWidth();
    device_->height = window.FramebufferHeight();
    qv_graphics_GraphicsContext* context = new qv_graphics_GraphicsContext;
    context->device = device_;
    graphicsContext = context;
    Begin();
  }
  ~Frame() { InitFrameworkGlobals(); }

  void Begin() {
    device_->BeginRender();
    qv_graphics_BeginRender();
    qv_graphics_ClearScreen(0, 0, 0);
  }
  void End() {
    qv_graphics_EndRender();
    device_->EndRender();
  }

 private:
  gxtkGraphics* device_;
};

struct PixelCase {
  const char* name;
  int x, y;
  Rgb expected;
};

inline void expectPixels(TestWindow& window, const PixelCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const PixelCase& c = cases[i];
    EXPECT_TRUE(pixelIs(window.ReadPixel(c.x, c.y), c.expected))
        << c.name << " (" << c.x << ", " << c.y << ")";
  }
}

// True when a pixel of the 3 x 3 block around (x, y) is not black: where a one-pixel line crosses
// at an angle, the rasteriser may pick the neighbour.
inline bool litAround(TestWindow& window, int x, int y) {
  std::vector<uint8_t> block = window.ReadPixels(x - 1, y - 1, 3, 3);
  for (size_t i = 0; i < block.size(); i += 4) {
    if (block[i] > 127 || block[i + 1] > 127 || block[i + 2] > 127)
      return true;
  }
  return false;
}

inline Array<float> corners(std::initializer_list<float> values) {
  Array<float> array(static_cast<int>(values.size()));
  int i = 0;
  for (float value : values)
    array[i++] = value;
  return array;
}

// ---- The checks ----

inline void CheckPointsAndLinesLightThePixelsTheyName(TestWindow& window) {
  Frame frame(window);
  qv_graphics_DrawPoint(10, 10);
  qv_graphics_DrawPoint(12, 10);
  qv_graphics_DrawLine(20, 30, 60, 30);
  qv_graphics_DrawLine(70, 20, 70, 60);
  qv_graphics_DrawLine(100, 50, 200, 50, 3);
  qv_graphics_DrawLine(300, 40, 300, 140, 5);
  qv_graphics_DrawLine(400, 100, 500, 200, 9);
  frame.End();
  static const PixelCase kCases[] = {
      // Points: the pixel whose corner the point names, and no other.
      {"first point", 10, 10, kWhite},
      {"between the points", 11, 10, kBlack},
      {"second point", 12, 10, kWhite},
      {"below a point", 10, 11, kBlack},
      {"above a point", 10, 9, kBlack},
      // One-pixel lines.
      {"horizontal line's first pixel", 20, 30, kWhite},
      {"horizontal line's middle", 40, 30, kWhite},
      {"horizontal line's last pixel", 59, 30, kWhite},
      {"past the horizontal line", 61, 30, kBlack},
      {"above the horizontal line", 40, 29, kBlack},
      {"below the horizontal line", 40, 31, kBlack},
      {"vertical line's first pixel", 70, 20, kWhite},
      {"vertical line's middle", 70, 40, kWhite},
      {"left of the vertical line", 69, 40, kBlack},
      {"right of the vertical line", 71, 40, kBlack},
      // A horizontal line 3 wide covers rows 49 to 51.
      {"wide line's top row", 150, 49, kWhite},
      {"wide line's row", 150, 50, kWhite},
      {"wide line's bottom row", 150, 51, kWhite},
      {"above the wide line", 150, 48, kBlack},
      {"below the wide line", 150, 52, kBlack},
      {"wide line near its end", 199, 50, kWhite},
      {"past the wide line's end", 201, 50, kBlack},
      {"before the wide line's start", 99, 50, kBlack},
      // A vertical line 5 wide covers columns 298 to 302.
      {"vertical wide line's left column", 298, 90, kWhite},
      {"vertical wide line's right column", 302, 90, kWhite},
      {"left of the vertical wide line", 297, 90, kBlack},
      {"right of the vertical wide line", 303, 90, kBlack},
      // A diagonal line 9 wide: 4.5 pixels each side of its middle.
      {"diagonal line's middle", 450, 150, kWhite},
      {"2.8 pixels across the diagonal line", 452, 148, kWhite},
      {"14 pixels across the diagonal line", 460, 140, kBlack},
      {"beyond the diagonal line's end", 505, 205, kBlack},
  };
  expectPixels(window, kCases, std::size(kCases));
}

// A translucent outline is even all round: its strips do not overlap at the corners.
inline void CheckRectangleOutlinesDrawTheirBorderInside(TestWindow& window) {
  Frame frame(window);
  qv_graphics_SetAlpha(0.5f);
  qv_graphics_DrawRectOutline(10, 10, 20, 10);
  qv_graphics_SetAlpha(1);
  qv_graphics_DrawRectOutline(50, 10, 30, 20, 3);
  frame.End();
  const Rgb half = {127, 127, 127};
  static const PixelCase kCases[] = {
      {"top-left corner", 10, 10, half},
      {"top-right corner", 29, 10, half},
      {"bottom-left corner", 10, 19, half},
      {"bottom-right corner", 29, 19, half},
      {"top edge", 20, 10, half},
      {"left edge", 10, 15, half},
      {"right edge", 29, 15, half},
      {"inside", 11, 11, kBlack},
      {"middle", 20, 15, kBlack},
      {"left of it", 9, 10, kBlack},
      {"right of it", 30, 10, kBlack},
      {"below it", 10, 20, kBlack},
      // The 3-pixel border of (50, 10, 30, 20).
      {"thick border's inner corner", 52, 12, kWhite},
      {"inside the thick border", 53, 13, kBlack},
      {"thick border's far corner", 79, 29, kWhite},
      {"thick border's far inner corner", 77, 27, kWhite},
      {"inside the thick border's far corner", 76, 26, kBlack},
      {"right of the thick border", 80, 29, kBlack},
  };
  expectPixels(window, kCases, std::size(kCases));
}

inline void CheckCirclesAndEllipsesFillAndOutline(TestWindow& window) {
  Frame frame(window);
  qv_graphics_SetColor(0, 0, 255);
  qv_graphics_DrawCircle(100, 100, 20);
  qv_graphics_DrawEllipse(300, 100, 40, 10);
  qv_graphics_SetColor(0, 255, 0);
  qv_graphics_DrawCircleOutline(100, 300, 30);
  qv_graphics_DrawEllipseOutline(300, 300, 60, 20);
  // Under a matrix: a circle scaled into an ellipse twice as wide.
  qv_graphics_PushMatrix();
  qv_graphics_Translate(500, 100);
  qv_graphics_Scale(2, 1);
  qv_graphics_SetColor(255, 0, 0);
  qv_graphics_DrawCircle(0, 0, 20);
  qv_graphics_PopMatrix();
  frame.End();
  const Rgb blue = {0, 0, 255}, red = {255, 0, 0};
  static const PixelCase kCases[] = {
      {"circle's centre", 100, 100, blue},
      {"inside the circle's right end", 119, 100, blue},
      {"right of the circle", 121, 100, kBlack},
      {"inside the circle's top", 100, 82, blue},
      {"above the circle", 100, 78, kBlack},
      {"circle's bounding corner", 82, 82, kBlack},
      {"inside the ellipse's right end", 335, 100, blue},
      {"right of the ellipse", 343, 100, kBlack},
      {"inside the ellipse's top", 300, 92, blue},
      {"above the ellipse", 300, 88, kBlack},
      {"outline circle's centre", 100, 300, kBlack},
      {"inside the outline circle", 120, 300, kBlack},
      {"inside the outline ellipse", 340, 300, kBlack},
      {"scaled circle's centre", 500, 100, red},
      {"inside the scaled circle's right end", 538, 100, red},
      {"right of the scaled circle", 543, 100, kBlack},
      {"above the scaled circle", 500, 78, kBlack},
  };
  expectPixels(window, kCases, std::size(kCases));
  struct OnOutline {
    const char* name;
    int x, y;
  };
  static const OnOutline kOnOutlines[] = {
      {"circle's right", 130, 300},  {"circle's top", 100, 270},     {"circle's left", 70, 300},
      {"circle's bottom", 100, 330}, {"ellipse's right", 360, 300},  {"ellipse's top", 300, 280},
      {"ellipse's left", 240, 300},  {"ellipse's bottom", 300, 320},
  };
  for (const OnOutline& c : kOnOutlines) {
    EXPECT_TRUE(litAround(window, c.x, c.y)) << c.name << " (" << c.x << ", " << c.y << ")";
  }
}

inline void CheckPolygonsAndTrianglesFillAndOutline(TestWindow& window) {
  Frame frame(window);
  qv_graphics_SetColor(255, 255, 0);
  qv_graphics_DrawTriangle(20, 20, 120, 20, 20, 120);
  qv_graphics_DrawPoly(corners({300, 40, 340, 70, 325, 120, 275, 120, 260, 70}));
  // A 40 x 20 rectangle turned a quarter about (500, 100): x 480 .. 500, y 100 .. 140.
  qv_graphics_PushMatrix();
  qv_graphics_Translate(500, 100);
  qv_graphics_Rotate(kQuarterTurn);
  qv_graphics_DrawPoly(corners({0, 0, 40, 0, 40, 20, 0, 20}));
  qv_graphics_PopMatrix();
  qv_graphics_SetColor(255, 255, 255);
  qv_graphics_DrawTriangleOutline(20, 200, 120, 200, 20, 300);
  qv_graphics_SetAlpha(0.5f);
  qv_graphics_DrawPolyOutline(corners({300, 200, 360, 200, 360, 260, 300, 260}));
  frame.End();
  const Rgb yellow = {255, 255, 0}, half = {127, 127, 127};
  static const PixelCase kCases[] = {
      {"inside the triangle", 30, 30, yellow},
      {"beyond the triangle's long edge", 100, 100, kBlack},
      {"left of the triangle", 10, 30, kBlack},
      {"inside the pentagon", 300, 80, yellow},
      {"above the pentagon", 300, 35, kBlack},
      {"outside the pentagon's lower left edge", 262, 115, kBlack},
      {"inside the turned rectangle", 490, 120, yellow},
      {"right of the turned rectangle", 505, 120, kBlack},
      {"below the turned rectangle", 490, 145, kBlack},
      {"left of the turned rectangle", 475, 120, kBlack},
      {"triangle outline's top edge", 70, 200, kWhite},
      {"triangle outline's left edge", 20, 250, kWhite},
      {"inside the triangle outline", 40, 220, kBlack},
      // Each corner of a translucent outline is drawn once.
      {"outline's top-left corner", 300, 200, half},
      {"outline's top-right corner", 360, 200, half},
      {"outline's bottom-right corner", 360, 260, half},
      {"outline's bottom-left corner", 300, 260, half},
      {"outline's top edge", 330, 200, half},
      {"outline's right edge", 360, 230, half},
      {"outline's bottom edge", 330, 260, half},
      {"outline's left edge", 300, 230, half},
      {"inside the outline", 330, 230, kBlack},
      {"above the outline", 330, 199, kBlack},
  };
  expectPixels(window, kCases, std::size(kCases));
  EXPECT_TRUE(litAround(window, 70, 250)) << "triangle outline's long edge";
}

// Every texel of a 4 x 2 frame (or of a part of it) lands where the turn and scale about the
// handle take its centre. Quarter turns and odd scales put texel centres on pixel centres, so each
// pixel shows one texel exactly, whatever the filtering.
inline void CheckTurnedAndScaledFramesPlaceEveryTexel(TestWindow& window) {
  constexpr int kWidth = 4, kHeight = 2;
  auto texel = [](int x, int y) { return Rgb{40 + 50 * x, 60 + 120 * y, 200 - 40 * x}; };
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      Rgb c = texel(x, y);
      rgba.insert(rgba.end(), {uint8_t(c.red), uint8_t(c.green), uint8_t(c.blue), 255});
    }
  }
  TemporaryFolder folder("turned");
  ASSERT_TRUE(folder.Enter());
  ASSERT_TRUE(std::filesystem::create_directory("data"));
  ASSERT_NE(stbi_write_png("data/frame.png", kWidth, kHeight, 4, rgba.data(), kWidth * 4), 0);

  struct Case {
    const char* name;
    int quarterTurns;
    float scaleX, scaleY;
    int handleX, handleY;
    int x, y;
    int partX, partY, partWidth, partHeight;  // partWidth 0: the whole frame by DrawImage
    float translateX;                         // the context's matrix: a translation
  };
  static const Case kCases[] = {
      {"plain", 0, 1, 1, 0, 0, 100, 100, 0, 0, 0, 0, 0},
      {"scaled 3 by 5 about the handle", 0, 3, 5, 2, 1, 100, 100, 0, 0, 0, 0, 0},
      {"a quarter turn, scaled 3", 1, 3, 3, 2, 1, 100, 100, 0, 0, 0, 0, 0},
      {"half a turn", 2, 3, 3, 1, 0, 100, 100, 0, 0, 0, 0, 0},
      {"a quarter turn back", -1, 3, 3, 2, 1, 100, 100, 0, 0, 0, 0, 0},
      {"flipped", 0, -3, 3, 0, 0, 100, 100, 0, 0, 0, 0, 0},
      {"under a translation", 1, 3, 3, 2, 1, 60, 100, 0, 0, 0, 0, 40},
      {"a part", 0, 1, 1, 0, 0, 100, 100, 1, 0, 2, 2, 0},
      {"a part, turned and scaled", 1, 3, 5, 1, 1, 100, 100, 1, 0, 3, 1, 0},
  };
  for (const Case& c : kCases) {
    Frame frame(window);
    qv_graphics_Image* image = qv_graphics_LoadImage(String::FromChars("frame.png"), 1, 0);
    ASSERT_NE(image, nullptr) << ImageFailureReason();
    image->SetHandle(static_cast<float>(c.handleX), static_cast<float>(c.handleY));
    qv_graphics_Translate(c.translateX, 0);
    float rotation = kQuarterTurn * static_cast<float>(c.quarterTurns);
    int width = kWidth, height = kHeight;
    if (c.partWidth == 0) {
      qv_graphics_DrawImage(image, 0, static_cast<float>(c.x), static_cast<float>(c.y), rotation,
                            c.scaleX, c.scaleY);
    } else {
      width = c.partWidth;
      height = c.partHeight;
      qv_graphics_DrawImageRect(image, 0, static_cast<float>(c.x), static_cast<float>(c.y), c.partX,
                                c.partY, width, height, rotation, c.scaleX, c.scaleY);
    }
    frame.End();
    // Quarter turns in whole numbers: cos and sin are -1, 0 or 1.
    int turn = ((c.quarterTurns % 4) + 4) % 4;
    static const int kCos[] = {1, 0, -1, 0};
    static const int kSin[] = {0, 1, 0, -1};
    float cs = static_cast<float>(kCos[turn]), sn = static_cast<float>(kSin[turn]);
    auto screen = [&](float lx, float ly, float* sx, float* sy) {
      float dx = (lx - c.handleX) * c.scaleX, dy = (ly - c.handleY) * c.scaleY;
      *sx = c.translateX + c.x + cs * dx - sn * dy;
      *sy = c.y + sn * dx + cs * dy;
    };
    for (int ty = 0; ty < height; ++ty) {
      for (int tx = 0; tx < width; ++tx) {
        float sx, sy;
        screen(tx + 0.5f, ty + 0.5f, &sx, &sy);
        int px = static_cast<int>(std::floor(sx)), py = static_cast<int>(std::floor(sy));
        EXPECT_TRUE(pixelIs(window.ReadPixel(px, py), texel(c.partX + tx, c.partY + ty)))
            << c.name << ", texel (" << tx << ", " << ty << ") at (" << px << ", " << py << ")";
      }
    }
    // Just outside the footprint, on both axes through its middle: the background.
    float x0, y0, x1, y1;
    screen(0, 0, &x0, &y0);
    screen(static_cast<float>(width), static_cast<float>(height), &x1, &y1);
    int left = static_cast<int>(std::lround(std::fmin(x0, x1))) - 1;
    int right = static_cast<int>(std::lround(std::fmax(x0, x1)));
    int top = static_cast<int>(std::lround(std::fmin(y0, y1))) - 1;
    int bottom = static_cast<int>(std::lround(std::fmax(y0, y1)));
    int middleX = (left + right) / 2, middleY = (top + bottom) / 2;
    EXPECT_TRUE(pixelIs(window.ReadPixel(left, middleY), kBlack)) << c.name << ", left of it";
    EXPECT_TRUE(pixelIs(window.ReadPixel(right, middleY), kBlack)) << c.name << ", right of it";
    EXPECT_TRUE(pixelIs(window.ReadPixel(middleX, top), kBlack)) << c.name << ", above it";
    EXPECT_TRUE(pixelIs(window.ReadPixel(middleX, bottom), kBlack)) << c.name << ", below it";
  }
}

}  // namespace drawing_pixel_cases
