// gxtkGraphics with the real OpenGL driver in a real window, checked by reading pixels back:
// premultiplied colours, additive blending, a scissored clear, a frame of a loaded image, points,
// lines and fans, and images of every channel count. The expectations are those of every table
// the device draws through (tests/host/window/graphics_pixel_cases.h).
#include "host/graphics_device.h"

#include "tests/host/window/graphics_pixel_cases.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

namespace {

using namespace graphics_pixel_cases;

class GraphicsPixels : public testing::Test {
 protected:
  void SetUp() override {
    HURLBANE_OPEN_TEST_WINDOW_OR_SKIP(window);
    device = new gxtkGraphics;
    beginFrame(window, *device);
  }

  TestWindow window;
  gxtkGraphics* device = nullptr;
};

TEST_F(GraphicsPixels, RectanglesArePremultipliedByAlpha) {
  CheckRectanglesArePremultipliedByAlpha(window, *device);
}

TEST_F(GraphicsPixels, AdditiveBlendingAddsColoursAndSaturates) {
  CheckAdditiveBlendingAddsColoursAndSaturates(window, *device);
}

TEST_F(GraphicsPixels, ClearInsideAScissorRectangleStaysInside) {
  CheckClearInsideAScissorRectangleStaysInside(window, *device);
}

TEST_F(GraphicsPixels, LoadedImageAndOneOfItsFramesShowTheirPremultipliedTexels) {
  CheckLoadedImageAndOneOfItsFramesShowTheirPremultipliedTexels(window, *device);
}

TEST_F(GraphicsPixels, PointsLinesAndFansCoverTheirPixels) {
  CheckPointsLinesAndFansCoverTheirPixels(window, *device);
}

TEST_F(GraphicsPixels, ImagesOfEveryChannelCountShowTheirTexels) {
  CheckImagesOfEveryChannelCountShowTheirTexels(window, *device);
}

}  // namespace
