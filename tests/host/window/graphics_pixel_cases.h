// The pixel expectations of the graphics device, shared by every OpenGL table it can draw through:
// each check draws with a device already set up for a frame (BeginRender and the framework's
// per-frame state) into an open TestWindow and reads the pixels back. A test program includes this
// header once and calls each check from a test of its own.
//
// Use:
//   TEST_F(MyPixels, RectanglesArePremultipliedByAlpha) {
//     CheckRectanglesArePremultipliedByAlpha(window, *device);
//   }
#pragma once

#include "host/graphics_device.h"

#include "host/image_decoding.h"
#include "host/surface.h"
#include "runtime/array.h"
#include "runtime/string.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace graphics_pixel_cases {

namespace fs = std::filesystem;

// Blending and texture filtering round in the driver; one step either way is allowed.
constexpr int kTolerance = 1;

struct Rgb {
  int red, green, blue;
};

inline ::testing::AssertionResult pixelIs(const TestPixel& pixel, Rgb expected) {
  int dr = std::abs(pixel.red - expected.red);
  int dg = std::abs(pixel.green - expected.green);
  int db = std::abs(pixel.blue - expected.blue);
  if (dr <= kTolerance && dg <= kTolerance && db <= kTolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "pixel (" << int(pixel.red) << ", " << int(pixel.green)
                                       << ", " << int(pixel.blue) << "), expected (" << expected.red
                                       << ", " << expected.green << ", " << expected.blue << ")";
}

// The state the drawing framework sets at the start of every frame, on a device the size of the
// window.
inline void beginFrame(TestWindow& window, gxtkGraphics& device) {
  device.width = window.FramebufferWidth();
  device.height = window.FramebufferHeight();
  device.BeginRender();
  device.SetMatrix(1, 0, 0, 1, 0, 0);
  device.SetColor(255, 255, 255);
  device.SetAlpha(1);
  device.SetBlend(0);
  device.SetScissor(0, 0, device.width, device.height);
}

// ---- The checks ----

inline void CheckRectanglesArePremultipliedByAlpha(TestWindow& window, gxtkGraphics& device) {
  struct Case {
    const char* name;
    Rgb background;
    Rgb color;
    float alpha;
    // background * (1 - a) + trunc(color * alpha), a = trunc(255 * alpha) / 255
    Rgb expected;
  };
  static const Case kCases[] = {
      {"opaque", {0, 0, 0}, {200, 100, 50}, 1.0f, {200, 100, 50}},
      {"half over black", {0, 0, 0}, {200, 100, 50}, 0.5f, {100, 50, 25}},
      {"half over white", {255, 255, 255}, {200, 100, 50}, 0.5f, {228, 178, 153}},
      {"transparent leaves the background", {30, 60, 90}, {200, 100, 50}, 0.0f, {30, 60, 90}},
  };
  for (const Case& c : kCases) {
    device.Clear(c.background.red, c.background.green, c.background.blue);
    device.SetColor(c.color.red, c.color.green, c.color.blue);
    device.SetAlpha(c.alpha);
    device.DrawRect(100, 100, 50, 30);
    device.EndRender();
    EXPECT_TRUE(pixelIs(window.ReadPixel(100, 100), c.expected)) << c.name << ", top-left";
    EXPECT_TRUE(pixelIs(window.ReadPixel(149, 129), c.expected)) << c.name << ", bottom-right";
    EXPECT_TRUE(pixelIs(window.ReadPixel(150, 129), c.background)) << c.name << ", right of it";
    EXPECT_TRUE(pixelIs(window.ReadPixel(100, 99), c.background)) << c.name << ", above it";
  }
}

inline void CheckAdditiveBlendingAddsColoursAndSaturates(TestWindow& window, gxtkGraphics& device) {
  device.Clear(50, 60, 70);
  device.SetBlend(1);
  device.SetColor(100, 100, 100);
  device.DrawRect(10, 10, 20, 20);
  device.SetColor(100, 200, 250);
  device.DrawRect(20, 10, 20, 20);  // overlaps the first on x = 20 .. 29
  device.EndRender();
  EXPECT_TRUE(pixelIs(window.ReadPixel(15, 15), {150, 160, 170})) << "first rectangle only";
  EXPECT_TRUE(pixelIs(window.ReadPixel(25, 15), {250, 255, 255})) << "overlap saturates";
  EXPECT_TRUE(pixelIs(window.ReadPixel(35, 15), {150, 255, 255})) << "second rectangle only";
  EXPECT_TRUE(pixelIs(window.ReadPixel(45, 15), {50, 60, 70})) << "background";
}

inline void CheckClearInsideAScissorRectangleStaysInside(TestWindow& window, gxtkGraphics& device) {
  device.Clear(0, 0, 0);
  device.SetScissor(10, 20, 100, 50);  // top-left origin: columns 10..109, rows 20..69
  device.Clear(255, 0, 0);
  device.SetScissor(0, 0, device.width, device.height);
  device.EndRender();
  struct Case {
    const char* name;
    int x, y;
    bool inside;
  };
  static const Case kCases[] = {
      {"top-left corner", 10, 20, true},
      {"bottom-right corner", 109, 69, true},
      {"left of it", 9, 20, false},
      {"above it", 10, 19, false},
      {"right of it", 110, 69, false},
      {"below it", 109, 70, false},
      {"window's bottom-left", 0, 479, false},
      {"middle", 60, 45, true},
  };
  for (const Case& c : kCases) {
    Rgb expected = c.inside ? Rgb{255, 0, 0} : Rgb{0, 0, 0};
    EXPECT_TRUE(pixelIs(window.ReadPixel(c.x, c.y), expected)) << c.name;
  }
}

inline void CheckLoadedImageAndOneOfItsFramesShowTheirPremultipliedTexels(TestWindow& window,
                                                                          gxtkGraphics& device) {
  // 5 x 3 pixels, not a power of two either way, with a half-transparent texel.
  constexpr int kWidth = 5, kHeight = 3;
  std::vector<uint8_t> rgba(kWidth * kHeight * 4);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    rgba[4 * i] = static_cast<uint8_t>(40 * (i % kWidth) + 20);
    rgba[4 * i + 1] = static_cast<uint8_t>(100 * (i / kWidth) + 10);
    rgba[4 * i + 2] = static_cast<uint8_t>(15 * i);
    rgba[4 * i + 3] = 255;
  }
  const int kHalfTransparent = 1 * kWidth + 3;  // texel (3, 1)
  rgba[4 * kHalfTransparent] = 200;
  rgba[4 * kHalfTransparent + 1] = 100;
  rgba[4 * kHalfTransparent + 2] = 50;
  rgba[4 * kHalfTransparent + 3] = 128;
  TemporaryFolder folder("pixels");
  ASSERT_TRUE(folder.Enter());
  ASSERT_TRUE(fs::create_directory("data"));
  ASSERT_NE(stbi_write_png("data/strip.png", kWidth, kHeight, 4, rgba.data(), kWidth * 4), 0);
  std::vector<uint8_t> premultiplied = rgba;
  PremultiplyAlpha(premultiplied.data(), kWidth * kHeight, 4);
  auto texel = [&](int x, int y) {
    const uint8_t* p = &premultiplied[4 * (y * kWidth + x)];
    return Rgb{p[0], p[1], p[2]};
  };

  gxtkSurface* surface = device.LoadSurface(String::FromChars("strip.png"));
  ASSERT_NE(surface, nullptr) << ImageFailureReason();
  device.Clear(0, 0, 0);
  device.DrawSurface(surface, 100, 100);
  const int kFrameX = 2, kFrameY = 1, kFrameWidth = 3, kFrameHeight = 2;
  device.DrawSurfaceRect(surface, 300, 200, kFrameX, kFrameY, kFrameWidth, kFrameHeight);
  device.EndRender();

  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      EXPECT_TRUE(pixelIs(window.ReadPixel(100 + x, 100 + y), texel(x, y)))
          << "whole image, texel (" << x << ", " << y << ")";
    }
  }
  for (int y = 0; y < kFrameHeight; ++y) {
    for (int x = 0; x < kFrameWidth; ++x) {
      EXPECT_TRUE(pixelIs(window.ReadPixel(300 + x, 200 + y), texel(kFrameX + x, kFrameY + y)))
          << "frame, pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_TRUE(pixelIs(window.ReadPixel(300 + kFrameWidth, 200), {0, 0, 0})) << "right of frame";
  EXPECT_TRUE(pixelIs(window.ReadPixel(300, 200 + kFrameHeight), {0, 0, 0})) << "below frame";
  surface->Discard();
}

// Each kind of batch the device draws besides quads: a point covers its one pixel, a line the
// pixels along it and no more, ovals and polygons (fans) their inside.
inline void CheckPointsLinesAndFansCoverTheirPixels(TestWindow& window, gxtkGraphics& device) {
  device.Clear(0, 0, 0);
  device.SetColor(255, 0, 0);
  device.DrawPoint(10.5f, 10.5f);
  device.DrawPoint(12.5f, 10.5f);
  device.SetColor(0, 255, 0);
  device.DrawLine(20.0f, 30.5f, 60.0f, 30.5f);  // pixels 20 .. 59 of row 30
  device.SetColor(0, 0, 255);
  device.DrawOval(100.0f, 100.0f, 40.0f, 20.0f);  // centre (120, 110)
  device.SetColor(255, 255, 0);
  static const float kTriangle[] = {200.0f, 200.0f, 260.0f, 200.0f, 200.0f, 260.0f};
  Array<float> triangle(6);
  for (int i = 0; i < 6; ++i)
    triangle[i] = kTriangle[i];
  device.DrawPoly(triangle);
  device.EndRender();
  struct Case {
    const char* name;
    int x, y;
    Rgb expected;
  };
  static const Case kCases[] = {
      // Points.
      {"first point", 10, 10, {255, 0, 0}},
      {"between the points", 11, 10, {0, 0, 0}},
      {"second point", 12, 10, {255, 0, 0}},
      {"below a point", 10, 11, {0, 0, 0}},
      // The line.
      {"line's first pixel", 20, 30, {0, 255, 0}},
      {"line's middle", 40, 30, {0, 255, 0}},
      {"line's last pixel", 59, 30, {0, 255, 0}},
      {"past the line's end", 61, 30, {0, 0, 0}},
      {"above the line", 40, 29, {0, 0, 0}},
      {"below the line", 40, 31, {0, 0, 0}},
      // The oval.
      {"oval's centre", 120, 110, {0, 0, 255}},
      {"inside the oval's left end", 102, 110, {0, 0, 255}},
      {"left of the oval", 98, 110, {0, 0, 0}},
      {"right of the oval", 141, 110, {0, 0, 0}},
      {"above the oval", 120, 98, {0, 0, 0}},
      {"oval's bounding corner", 101, 101, {0, 0, 0}},
      // The polygon.
      {"inside the triangle", 210, 210, {255, 255, 0}},
      {"beyond its long edge", 250, 250, {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    EXPECT_TRUE(pixelIs(window.ReadPixel(c.x, c.y), c.expected)) << c.name;
  }
}

// Images of 1 to 4 channels (grey, grey and alpha, RGB, RGBA) become textures of as many channels;
// each texel shows premultiplied, tinted by the current colour.
inline void CheckImagesOfEveryChannelCountShowTheirTexels(TestWindow& window,
                                                          gxtkGraphics& device) {
  // One 2 x 1 image per channel count: an opaque texel and, where there is alpha, a half one.
  struct Case {
    const char* name;
    int channels;
    uint8_t samples[8];
    Rgb expected[2];  // premultiplied, then tinted by (255, 128, 255)
  };
  static const Case kCases[] = {
      {"grey", 1, {200, 60}, {{200, 100, 200}, {60, 30, 60}}},
      {"grey and alpha", 2, {200, 255, 200, 128}, {{200, 100, 200}, {100, 50, 100}}},
      {"rgb", 3, {10, 200, 90, 250, 0, 40}, {{10, 100, 90}, {250, 0, 40}}},
      {"rgba", 4, {10, 200, 90, 255, 250, 0, 40, 128}, {{10, 100, 90}, {125, 0, 20}}},
  };
  TemporaryFolder folder("channels");
  ASSERT_TRUE(folder.Enter());
  ASSERT_TRUE(fs::create_directory("data"));
  for (const Case& c : kCases) {
    std::string name = std::string("image") + std::to_string(c.channels) + ".png";
    ASSERT_NE(stbi_write_png(("data/" + name).c_str(), 2, 1, c.channels, c.samples, 2 * c.channels),
              0);
    gxtkSurface* surface = device.LoadSurface(String::FromChars(name.c_str()));
    ASSERT_NE(surface, nullptr) << c.name << ": " << ImageFailureReason();
    device.Clear(0, 0, 0);
    device.SetColor(255, 128, 255);
    device.DrawSurface(surface, 50, 60);
    device.EndRender();
    EXPECT_TRUE(pixelIs(window.ReadPixel(50, 60), c.expected[0])) << c.name << ", texel 0";
    EXPECT_TRUE(pixelIs(window.ReadPixel(51, 60), c.expected[1])) << c.name << ", texel 1";
    EXPECT_TRUE(pixelIs(window.ReadPixel(52, 60), {0, 0, 0})) << c.name << ", right of it";
    surface->Discard();
  }
}

}  // namespace graphics_pixel_cases
