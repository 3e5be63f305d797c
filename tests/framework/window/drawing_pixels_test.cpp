// The framework's shapes and turned, scaled and partial image frames drawn by the real device with
// the real OpenGL driver into a window, read back against the expectations every table the device
// draws through shares (tests/framework/window/drawing_pixel_cases.h).
#include "tests/framework/window/drawing_pixel_cases.h"

#include "tests/support/test_window.h"

#include <gtest/gtest.h>

namespace {

using namespace drawing_pixel_cases;

class DrawingPixels : public testing::Test {
 protected:
  void SetUp() override { HURLBANE_OPEN_TEST_WINDOW_OR_SKIP(window); }

  TestWindow window;
};

TEST_F(DrawingPixels, PointsAndLinesLightThePixelsTheyName) {
  CheckPointsAndLinesLightThePixelsTheyName(window);
}

TEST_F(DrawingPixels, RectangleOutlinesDrawTheirBorderInside) {
  CheckRectangleOutlinesDrawTheirBorderInside(window);
}

TEST_F(DrawingPixels, CirclesAndEllipsesFillAndOutline) {
  CheckCirclesAndEllipsesFillAndOutline(window);
}

TEST_F(DrawingPixels, PolygonsAndTrianglesFillAndOutline) {
  CheckPolygonsAndTrianglesFillAndOutline(window);
}

TEST_F(DrawingPixels, TurnedAndScaledFramesPlaceEveryTexel) {
  CheckTurnedAndScaledFramesPlaceEveryTexel(window);
}

}  // namespace
