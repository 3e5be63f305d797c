// The graphics device drawing through the OpenGL ES 2.0 table (the web's device) in a real window
// with an OpenGL ES 2.0 context, checked against the same pixel expectations as the desktop's
// OpenGL 1.1 table (tests/host/window/graphics_pixel_cases.h); then the table's own paths that
// the device never takes (separate arrays, other index lists) and the errors of its emulated calls.
#include "host/gles2/gles2_gl_api.h"

#include "host/gl_api.h"
#include "host/graphics_device.h"
#include "tests/host/window/graphics_pixel_cases.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace graphics_pixel_cases;

// Opens an OpenGL ES 2.0 window and puts the table in use for the test's length.
class Gles2Window : public testing::Test {
 protected:
  void SetUp() override {
    if (!window.Open(false, TestContext::kOpenGlEs2)) {
      GTEST_SKIP() << "no OpenGL ES 2.0 window: " << window.Failure();
    }
    ResetGles2GlApi();  // a new context: nothing of the last one's objects exists here
    glApi = Gles2GlApi();
  }

  void TearDown() override { glApi = RealGlApi(); }

  TestWindow window;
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

// Frames after the first: the static index buffer, the program and the projection made in the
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

// ---- The table's paths the device does not take ----

struct Position {
  float x, y;
};

// Sets up a frame in pixel units, blending off, with the vertex array from positions and the
// colour array from colors: separate arrays, not one interleaved record.
void beginSeparateArrays(const Position* positions, const uint32_t* colors) {
  glApi.Viewport(0, 0, TestWindow::kWidth, TestWindow::kHeight);
  glApi.MatrixMode(kGlProjection);
  glApi.LoadIdentity();
  glApi.Ortho(0.0, TestWindow::kWidth, TestWindow::kHeight, 0.0, -1.0, 1.0);
  glApi.MatrixMode(kGlModelView);
  glApi.LoadIdentity();
  glApi.ClearColor(0, 0, 0, 1);
  glApi.Clear(kGlColorBufferBit);
  glApi.EnableClientState(kGlVertexArray);
  glApi.VertexPointer(2, kGlFloat, 0, positions);
  glApi.EnableClientState(kGlColorArray);
  glApi.ColorPointer(4, kGlUnsignedByte, 0, colors);
}

TEST_F(Gles2Window, SeparateArraysAndOtherIndexListsDrawTheirVertices) {
  // Two quads, the second with another colour, drawn from vertex 2 on with indices that are not
  // the quad pattern: the colour array must follow the vertex array record for record.
  static const Position kPositions[] = {
      {0, 0},   {0, 0},                        // unused: the draw starts at vertex 2
      {10, 10}, {20, 10}, {20, 20}, {10, 20},  // red
      {30, 10}, {40, 10}, {40, 20}, {30, 20},  // blue
  };
  static const uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u;  // bytes R, G, B, A in memory
  static const uint32_t kColors[] = {0, 0, kRed, kRed, kRed, kRed, kBlue, kBlue, kBlue, kBlue};
  static const uint16_t kIndices[] = {2, 3, 4, 2, 4, 5, 6, 7, 8, 6, 8, 9};
  beginSeparateArrays(kPositions, kColors);
  glApi.DrawElements(kGlTriangles, 12, kGlUnsignedShort, kIndices);
  EXPECT_TRUE(pixelIs(window.ReadPixel(15, 15), {255, 0, 0})) << "first quad";
  EXPECT_TRUE(pixelIs(window.ReadPixel(35, 15), {0, 0, 255})) << "second quad";
  EXPECT_TRUE(pixelIs(window.ReadPixel(25, 15), {0, 0, 0})) << "between them";

  // DrawArrays from a first vertex past 0: only the second quad, as a fan.
  beginSeparateArrays(kPositions, kColors);
  glApi.DrawArrays(kGlTriangleFan, 6, 4);
  EXPECT_TRUE(pixelIs(window.ReadPixel(15, 15), {0, 0, 0})) << "first quad not drawn";
  EXPECT_TRUE(pixelIs(window.ReadPixel(35, 15), {0, 0, 255})) << "second quad from vertex 6";
  EXPECT_EQ(glApi.GetError(), kGlNoError);
}

TEST_F(Gles2Window, EmulatedCallsReportTheErrorsOpenGlWould) {
  static const uint16_t kIndices[] = {0, 1, 2};
  struct Case {
    const char* name;
    void (*call)();
    unsigned error;
  };
  static const Case kCases[] = {
      {"unknown matrix mode", [] { glApi.MatrixMode(0x1234); }, kGlInvalidEnum},
      {"unknown client array", [] { glApi.EnableClientState(0x1234); }, kGlInvalidEnum},
      {"empty orthographic box", [] { glApi.Ortho(1, 1, 0, 1, -1, 1); }, kGlInvalidValue},
      {"pointer of 5 components", [] { glApi.VertexPointer(5, kGlFloat, 0, nullptr); },
       kGlInvalidValue},
      {"negative vertex count", [] { glApi.DrawArrays(kGlPoints, 0, -1); }, kGlInvalidValue},
      {"32-bit indices", [] { glApi.DrawElements(kGlTriangles, 3, kGlUnsignedInt, kIndices); },
       kGlInvalidEnum},
      {"the driver's own error, passed on", [] { glApi.BlendFunc(0x1234, kGlOne); },
       kGlInvalidEnum},
  };
  for (const Case& c : kCases) {
    c.call();
    EXPECT_EQ(glApi.GetError(), c.error) << c.name;
    EXPECT_EQ(glApi.GetError(), kGlNoError) << c.name << ": reported once";
  }
}

}  // namespace
