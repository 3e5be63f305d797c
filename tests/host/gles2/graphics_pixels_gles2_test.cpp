// The graphics device drawing through the OpenGL ES 2.0 backend and table (the web's drawing) in a
// real window with an OpenGL ES 2.0 context, checked against the same pixel expectations as the
// desktop's OpenGL 1.1 backend (tests/host/window/graphics_pixel_cases.h); then the backend's own
// ways: quads held back and joined, and drawn before anything that would change their picture.
#include "host/gles2/gles2_draw_backend.h"

#include "host/draw_backend.h"
#include "host/gl_api.h"
#include "host/gles2/gles2_gl_api.h"
#include "host/graphics_device.h"
#include "host/surface.h"
#include "tests/host/window/graphics_pixel_cases.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace graphics_pixel_cases;

// Opens an OpenGL ES 2.0 window and puts the backend and the table in use for the test's length.
class Gles2Window : public testing::Test {
 protected:
  void SetUp() override {
    if (!window.Open(false, TestContext::kOpenGlEs2)) {
      GTEST_SKIP() << "no OpenGL ES 2.0 window: " << window.Failure();
    }
    ResetGles2DrawBackend();  // a new context: nothing of the last one's objects exists here
    drawBackend = &gles2DrawBackend;
    glApi = Gles2GlApi();
  }

  void TearDown() override {
    glApi = RealGlApi();
    drawBackend = savedBackend;
  }

  TestWindow window;
  const DrawBackend* savedBackend = drawBackend;
};

class Gles2GraphicsPixels : public Gles2Window {
 protected:
  void SetUp() override {
    Gles2Window::SetUp();
    if (IsSkipped())
      return;
    device = new gxtkGraphics;
    beginFrame(window, *device);
  }

  gxtkGraphics* device = nullptr;
};

TEST_F(Gles2GraphicsPixels, RectanglesArePremultipliedByAlpha) {
  CheckRectanglesArePremultipliedByAlpha(window, *device);
}

TEST_F(Gles2GraphicsPixels, AdditiveBlendingAddsColoursAndSaturates) {
  CheckAdditiveBlendingAddsColoursAndSaturates(window, *device);
}

TEST_F(Gles2GraphicsPixels, ClearInsideAScissorRectangleStaysInside) {
  CheckClearInsideAScissorRectangleStaysInside(window, *device);
}

TEST_F(Gles2GraphicsPixels, LoadedImageAndOneOfItsFramesShowTheirPremultipliedTexels) {
  CheckLoadedImageAndOneOfItsFramesShowTheirPremultipliedTexels(window, *device);
}

TEST_F(Gles2GraphicsPixels, PointsLinesAndFansCoverTheirPixels) {
  CheckPointsLinesAndFansCoverTheirPixels(window, *device);
}

TEST_F(Gles2GraphicsPixels, ImagesOfEveryChannelCountShowTheirTexels) {
  CheckImagesOfEveryChannelCountShowTheirTexels(window, *device);
}

// Frames after the first: the static index buffer, the programs and the projection made in the
// first frame serve the next ones, and a frame that moves the projection is drawn with the new one.
TEST_F(Gles2GraphicsPixels, LaterFramesReuseTheObjectsAndFollowTheProjection) {
  device->Clear(0, 0, 0);
  device->DrawRect(10, 10, 4, 4);
  device->EndRender();
  device->width = TestWindow::kWidth / 2;  // the same window, drawn in half the pixel units
  device->height = TestWindow::kHeight / 2;
  device->BeginRender();
  device->Clear(0, 0, 0);
  device->SetColor(0, 255, 0);
  device->DrawRect(10, 10, 4, 4);  // pixels 10 .. 13 of the lower-left quarter's viewport
  device->EndRender();
  // The viewport is the lower-left quarter: pixel units count from its top-left corner.
  const int top = TestWindow::kHeight / 2;
  EXPECT_TRUE(pixelIs(window.ReadPixel(10, top + 10), {0, 255, 0}));
  EXPECT_TRUE(pixelIs(window.ReadPixel(13, top + 13), {0, 255, 0}));
  EXPECT_TRUE(pixelIs(window.ReadPixel(14, top + 13), {0, 0, 0}));
  EXPECT_TRUE(pixelIs(window.ReadPixel(10, 10), {0, 0, 0})) << "the first frame's rectangle";
}

// ---- Held-back quads ----

// An RGBA texture of side x side texels of one colour, made through the table as surfaces make
// theirs, in a surface that draws it whole.
gxtkSurface* solidSurface(int side, uint32_t rgba) {
  std::vector<uint32_t> texels(static_cast<size_t>(side) * side, rgba);
  unsigned texture = 0;
  glApi.GenTextures(1, &texture);
  glApi.BindTexture(kGlTexture2D, texture);
  glApi.TexParameteri(kGlTexture2D, kGlTextureMagFilter, static_cast<int>(kGlLinear));
  glApi.TexParameteri(kGlTexture2D, kGlTextureMinFilter, static_cast<int>(kGlLinear));
  glApi.TexImage2D(kGlTexture2D, 0, static_cast<int>(kGlRgba), side, side, 0, kGlRgba,
                   kGlUnsignedByte, texels.data());
  float scale = 1.0f / static_cast<float>(side);
  return new gxtkSurface(texture, side, side, scale, scale);
}

constexpr uint32_t kRedTexel = 0xFF0000FFu;  // bytes R, G, B, A in memory
constexpr uint32_t kBlueTexel = 0xFFFF0000u;

// Each case draws a red 10 x 10 quad at (10, 10), whose batch the device hands over (and the
// backend holds back) at once, then does something after it; the quad must show as drawn before.
TEST_F(Gles2GraphicsPixels, HeldQuadsAreDrawnBeforeWhatComesAfterThem) {
  struct Case {
    const char* name;
    bool textured;  // the quad is a red texture rather than a red colour
    void (*after)(gxtkGraphics& device, gxtkSurface* surface);
    Rgb expected;  // at (15, 15)
    Rgb outside;   // at (25, 25)
  };
  static const Case kCases[] = {
      {"a point of another colour on top",
       false,
       [](gxtkGraphics& device, gxtkSurface*) {
         device.SetColor(0, 255, 0);
         device.DrawPoint(15.5f, 15.5f);
       },
       {0, 255, 0},
       {0, 0, 0}},
      {"a fan of another colour on top",
       false,
       [](gxtkGraphics& device, gxtkSurface*) {
         device.SetColor(0, 255, 0);
         device.DrawOval(12, 12, 8, 8);
       },
       {0, 255, 0},
       {0, 0, 0}},
      {"a clear",
       false,
       [](gxtkGraphics& device, gxtkSurface*) { device.Clear(0, 0, 255); },
       {0, 0, 255},
       {0, 0, 255}},
      {"a scissor that leaves the quad out",
       false,
       [](gxtkGraphics& device, gxtkSurface*) { device.SetScissor(100, 100, 10, 10); },
       {255, 0, 0},
       {0, 0, 0}},
      {"its texture filled anew",
       true,
       [](gxtkGraphics&, gxtkSurface* surface) {
         std::vector<uint32_t> blue(16 * 16, kBlueTexel);
         glApi.BindTexture(kGlTexture2D, surface->texture);
         glApi.TexSubImage2D(kGlTexture2D, 0, 0, 0, 16, 16, kGlRgba, kGlUnsignedByte, blue.data());
       },
       {255, 0, 0},
       {0, 0, 0}},
      {"its texture deleted",
       true,
       [](gxtkGraphics&, gxtkSurface* surface) { surface->Discard(); },
       {255, 0, 0},
       {0, 0, 0}},
  };
  for (const Case& c : kCases) {
    beginFrame(window, *device);
    device->Clear(0, 0, 0);
    gxtkSurface* surface = solidSurface(16, kRedTexel);
    if (c.textured) {
      device->DrawSurfaceRect(surface, 10, 10, 0, 0, 10, 10);
    } else {
      device->SetColor(255, 0, 0);
      device->DrawRect(10, 10, 10, 10);
    }
    device->Flush();  // the batch goes to the backend
    c.after(*device, surface);
    device->EndRender();
    device->SetScissor(0, 0, device->width, device->height);
    EXPECT_TRUE(pixelIs(window.ReadPixel(15, 15), c.expected)) << c.name;
    EXPECT_TRUE(pixelIs(window.ReadPixel(25, 25), c.outside)) << c.name << ", outside";
    surface->Discard();
  }
}

// Batches of quads beyond what one index list holds, of two textures in turn and without one:
// every quad lands where it was asked for, in order.
TEST_F(Gles2GraphicsPixels, ManyQuadBatchesOfSeveralTexturesAreAllDrawn) {
  gxtkSurface* red = solidSurface(4, kRedTexel);
  gxtkSurface* blue = solidSurface(4, kBlueTexel);
  device->Clear(0, 0, 0);
  // 5000 one-pixel quads, 100 to a row: more than the 4096 of one joined draw.
  constexpr int kQuads = 5000;
  constexpr int kRow = 100;
  for (int i = 0; i < kQuads; ++i) {
    device->DrawRect(static_cast<float>(i % kRow), static_cast<float>(i / kRow), 1, 1);
  }
  // Then red, blue and coloured quads in turn, the last on top of the others.
  device->DrawSurfaceRect(red, 200, 10, 0, 0, 4, 4);
  device->DrawSurfaceRect(blue, 210, 10, 0, 0, 4, 4);
  device->DrawSurfaceRect(red, 220, 10, 0, 0, 4, 4);
  device->DrawSurfaceRect(blue, 221, 10, 0, 0, 4, 4);
  device->SetColor(0, 255, 0);
  device->DrawRect(223, 10, 4, 4);
  device->EndRender();
  EXPECT_TRUE(pixelIs(window.ReadPixel(0, 0), {255, 255, 255})) << "first quad";
  EXPECT_TRUE(pixelIs(window.ReadPixel(4095 % kRow, 4095 / kRow), {255, 255, 255}))
      << "last quad of the first joined draw";
  EXPECT_TRUE(pixelIs(window.ReadPixel(4096 % kRow, 4096 / kRow), {255, 255, 255}))
      << "first quad of the second";
  EXPECT_TRUE(pixelIs(window.ReadPixel((kQuads - 1) % kRow, (kQuads - 1) / kRow), {255, 255, 255}))
      << "last quad";
  EXPECT_TRUE(pixelIs(window.ReadPixel(0, kQuads / kRow), {0, 0, 0})) << "below the quads";
  EXPECT_TRUE(pixelIs(window.ReadPixel(201, 11), {255, 0, 0})) << "red";
  EXPECT_TRUE(pixelIs(window.ReadPixel(211, 11), {0, 0, 255})) << "blue";
  EXPECT_TRUE(pixelIs(window.ReadPixel(220, 11), {255, 0, 0})) << "red under nothing";
  EXPECT_TRUE(pixelIs(window.ReadPixel(222, 11), {0, 0, 255})) << "blue on red";
  EXPECT_TRUE(pixelIs(window.ReadPixel(224, 11), {0, 255, 0})) << "colour on blue";
  red->Discard();
  blue->Discard();
}

}  // namespace
