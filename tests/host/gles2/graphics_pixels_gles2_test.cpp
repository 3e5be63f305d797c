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
#include <vector>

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

// A width x 1 RGBA texture whose texels are red and blue in turn, red first, sampled at the nearest
// texel and repeated beyond its edges, in a surface that draws it whole.
gxtkSurface* stripedSurface(int width) {
  constexpr int kGlNearest = 0x2600;
  std::vector<uint32_t> texels(static_cast<size_t>(width));
  for (int i = 0; i < width; ++i)
    texels[static_cast<size_t>(i)] = i % 2 == 0 ? kRedTexel : kBlueTexel;
  unsigned texture = 0;
  glApi.GenTextures(1, &texture);
  glApi.BindTexture(kGlTexture2D, texture);
  glApi.TexParameteri(kGlTexture2D, kGlTextureMagFilter, kGlNearest);
  glApi.TexParameteri(kGlTexture2D, kGlTextureMinFilter, kGlNearest);
  glApi.TexImage2D(kGlTexture2D, 0, static_cast<int>(kGlRgba), width, 1, 0, kGlRgba,
                   kGlUnsignedByte, texels.data());
  return new gxtkSurface(texture, width, 1, 1.0f / static_cast<float>(width), 1.0f);
}

Rgb stripeAt(int texel) {
  return texel % 2 == 0 ? Rgb{255, 0, 0} : Rgb{0, 0, 255};
}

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

struct PixelCheck {
  int x, y;
  Rgb expected;
};

// Held quads are sent in smaller records than the device's and opaque coloured ones without
// blending; each case's picture must be the one the device's records and blending give.
TEST_F(Gles2GraphicsPixels, HeldQuadsInEveryRecordKeepTheirPicture) {
  struct Case {
    const char* name;
    void (*draw)(gxtkGraphics& device, gxtkSurface* striped);
    std::vector<PixelCheck> checks;
  };
  static const Case kCases[] = {
      {"a translucent quad joined after an opaque one blends over it",
       [](gxtkGraphics& device, gxtkSurface*) {
         device.SetColor(255, 0, 0);
         device.DrawRect(10, 10, 10, 10);
         device.Flush();  // two batches, which the backend joins
         device.SetColor(0, 255, 0);
         device.SetAlpha(0.5f);
         device.DrawRect(10, 10, 10, 10);
       },
       {{15, 15, {128, 128, 0}}}},
      {"an opaque quad after translucent ones covers them",
       [](gxtkGraphics& device, gxtkSurface*) {
         device.SetColor(0, 255, 0);
         device.SetAlpha(0.5f);
         device.DrawRect(10, 10, 10, 10);
         device.SetAlpha(1);
         device.SetColor(255, 0, 0);
         device.DrawRect(10, 10, 10, 10);
       },
       {{15, 15, {255, 0, 0}}}},
      {"an opaque quad under additive blending adds",
       [](gxtkGraphics& device, gxtkSurface*) {
         device.SetColor(0, 0, 255);
         device.DrawRect(10, 10, 10, 10);
         device.SetBlend(1);
         device.SetColor(255, 0, 0);
         device.DrawRect(10, 10, 10, 10);
       },
       {{15, 15, {255, 0, 255}}}},
      {"a translucent quad after opaque ones and a textured batch blends",
       [](gxtkGraphics& device, gxtkSurface* striped) {
         device.SetColor(0, 0, 255);
         device.DrawRect(10, 10, 10, 10);
         device.SetColor(255, 255, 255);
         device.DrawSurfaceRect(striped, 100, 10, 0, 0, 2, 1);
         device.SetColor(255, 0, 0);
         device.SetAlpha(0.5f);
         device.DrawRect(10, 10, 10, 10);
       },
       {{15, 15, {128, 0, 128}}}},
      // Texels 1700 .. 1739 of 2048, one pixel each: 16-bit coordinates hit every texel's centre.
      {"texels far along a wide texture",
       [](gxtkGraphics& device, gxtkSurface*) {
         gxtkSurface* wide = stripedSurface(2048);
         device.DrawSurfaceRect(wide, 10, 10, 1700, 0, 40, 1);
         device.Flush();
         wide->Discard();  // the backend draws the quad before its texture goes
       },
       {{10, 10, stripeAt(1700)}, {11, 10, stripeAt(1701)}, {49, 10, stripeAt(1739)}}},
      // Texels 1 .. 2 of a 2-texel texture that repeats: coordinates 0.5 .. 1.5, short records.
      {"coordinates a little beyond the texture repeat it",
       [](gxtkGraphics& device, gxtkSurface* striped) {
         device.DrawSurfaceRect(striped, 10, 10, 1, 0, 2, 1);
       },
       {{10, 10, stripeAt(1)}, {11, 10, stripeAt(2)}}},
      // Texels 3 .. 4: coordinates 1.5 .. 2.5, in the device's records, after short ones.
      {"coordinates beyond the texture repeat it, after a quad inside it",
       [](gxtkGraphics& device, gxtkSurface* striped) {
         device.DrawSurfaceRect(striped, 40, 10, 0, 0, 2, 1);
         device.DrawSurfaceRect(striped, 10, 10, 3, 0, 2, 1);
       },
       {{10, 10, stripeAt(3)}, {11, 10, stripeAt(4)}, {40, 10, stripeAt(0)}}},
      {"a quad inside the texture after one beyond it",
       [](gxtkGraphics& device, gxtkSurface* striped) {
         device.DrawSurfaceRect(striped, 40, 10, 3, 0, 2, 1);
         device.DrawSurfaceRect(striped, 10, 10, 0, 0, 2, 1);
       },
       {{11, 10, stripeAt(1)}}},
      // Edges at quarter pixels, held in eighths: pixel centres 10.5 .. 20.5 are inside.
      {"edges between pixels keep their fractions",
       [](gxtkGraphics& device, gxtkSurface*) {
         device.SetColor(255, 0, 0);
         device.DrawRect(10.25f, 10.25f, 10.5f, 10.5f);
       },
       {{9, 15, {0, 0, 0}},
        {10, 15, {255, 0, 0}},
        {20, 15, {255, 0, 0}},
        {21, 15, {0, 0, 0}},
        {15, 9, {0, 0, 0}},
        {15, 20, {255, 0, 0}}}},
      // Edges no count of eighths holds, and edges beyond 4096 pixels, go as floats.
      {"positions eighths cannot hold",
       [](gxtkGraphics& device, gxtkSurface*) {
         device.SetColor(255, 0, 0);
         device.DrawRect(10.51f, 10, 9.98f, 10);  // pixels 11 .. 19 (10 .. 19 if cut to eighths)
         device.Flush();                          // a batch of its own
         device.DrawRect(-5000, 30, 5010, 10);    // pixels 0 .. 9
         device.DrawRect(40, -4100.5f, 10, 4120.5f);  // rows 0 .. 19
       },
       {{10, 15, {0, 0, 0}},
        {11, 15, {255, 0, 0}},
        {19, 15, {255, 0, 0}},
        {20, 15, {0, 0, 0}},
        {0, 35, {255, 0, 0}},
        {9, 35, {255, 0, 0}},
        {10, 35, {0, 0, 0}},
        {45, 0, {255, 0, 0}},
        {45, 19, {255, 0, 0}},
        {45, 20, {0, 0, 0}}}},
      // Held in eighths, then floats (the held quads are drawn first), then eighths again (held
      // with the floats).
      {"quads in floats after quads in eighths, and quads in eighths after floats",
       [](gxtkGraphics& device, gxtkSurface*) {
         device.SetColor(0, 255, 0);
         device.DrawRect(40, 10, 10, 10);
         device.Flush();
         device.SetColor(255, 0, 0);
         device.DrawRect(-5000, 10, 5010, 10);  // pixels 0 .. 9
         device.Flush();
         device.SetColor(0, 0, 255);
         device.DrawRect(70, 10, 10, 10);
       },
       {{0, 15, {255, 0, 0}}, {9, 15, {255, 0, 0}}, {45, 15, {0, 255, 0}}, {75, 15, {0, 0, 255}}}},
      {"textured quads at positions eighths cannot hold, after ones they can",
       [](gxtkGraphics& device, gxtkSurface* striped) {
         device.DrawSurfaceRect(striped, 40, 10, 0, 0, 2, 1);
         device.Flush();
         device.DrawSurfaceRect(striped, 10.3f, 10, 0, 0, 2, 1);  // pixels 10 and 11
         device.DrawSurfaceRect(striped, -5000, 20, 0, 0, 2, 1);  // off the frame
       },
       {{10, 10, stripeAt(0)},
        {11, 10, stripeAt(1)},
        {40, 10, stripeAt(0)},
        {41, 10, stripeAt(1)}}},
  };
  for (const Case& c : kCases) {
    beginFrame(window, *device);
    device->Clear(0, 0, 0);
    device->SetBlend(0);
    device->SetAlpha(1);
    device->SetColor(255, 255, 255);
    gxtkSurface* striped = stripedSurface(2);
    c.draw(*device, striped);
    device->EndRender();
    for (const PixelCheck& check : c.checks) {
      EXPECT_TRUE(pixelIs(window.ReadPixel(check.x, check.y), check.expected))
          << c.name << " at " << check.x << ", " << check.y;
    }
    striped->Discard();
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
