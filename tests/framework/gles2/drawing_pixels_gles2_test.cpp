// The framework's shapes and turned, scaled and partial image frames drawn through the OpenGL ES
// 2.0 backend and table (the web's drawing) in a window with an OpenGL ES 2.0 context, checked
// against the same pixel expectations as the desktop's OpenGL 1.1 backend
// (tests/framework/window/drawing_pixel_cases.h).
#include "host/draw_backend.h"
#include "host/gl_api.h"
#include "host/gles2/gles2_draw_backend.h"
#include "host/gles2/gles2_gl_api.h"
#include "tests/framework/window/drawing_pixel_cases.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

namespace {

using namespace drawing_pixel_cases;

// Opens an OpenGL ES 2.0 window and puts the backend and the table in use for the test's length.
class Gles2DrawingPixels : public testing::Test {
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

TEST_F(Gles2DrawingPixels, PointsAndLinesLightThePixelsTheyName) {
  CheckPointsAndLinesLightThePixelsTheyName(window);
}

TEST_F(Gles2DrawingPixels, RectangleOutlinesDrawTheirBorderInside) {
  CheckRectangleOutlinesDrawTheirBorderInside(window);
}

TEST_F(Gles2DrawingPixels, CirclesAndEllipsesFillAndOutline) {
  CheckCirclesAndEllipsesFillAndOutline(window);
}

TEST_F(Gles2DrawingPixels, PolygonsAndTrianglesFillAndOutline) {
  CheckPolygonsAndTrianglesFillAndOutline(window);
}

TEST_F(Gles2DrawingPixels, TurnedAndScaledFramesPlaceEveryTexel) {
  CheckTurnedAndScaledFramesPlaceEveryTexel(window);
}

}  // namespace
