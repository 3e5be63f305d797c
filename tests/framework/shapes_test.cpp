// Tests of the shapes: what each call hands the device (against the recording device), the matrix
// a line with a width sends and leaves dirty, the rotate and scale helpers, and the batches and
// vertices the real device makes of them on the recording OpenGL.
#include "framework/shapes.h"

#include "framework/graphics_context.h"
#include "tests/framework/drawing_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using Ops = std::vector<std::string>;
using Args = std::vector<float>;

constexpr float kPi = 3.14159265f;

Array<float> Corners(const std::vector<float>& values) {
  Array<float> corners(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i)
    corners[static_cast<int>(i)] = values[i];
  return corners;
}

// The device's calls after the first, which sends the frame's identity matrix.
std::vector<RecordingDevice::Call> CallsAfterMatrix(const RecordingDevice& device) {
  std::vector<RecordingDevice::Call> calls = device.calls;
  if (!calls.empty() && calls[0].op == "SetMatrix")
    calls.erase(calls.begin());
  return calls;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// What each shape hands the device, under the identity

TEST_F(DrawingTest, EachShapeHandsTheDeviceItsPrimitives) {
  struct Call {
    const char* op;
    Args args;
  };
  struct Case {
    const char* name;
    std::function<void()> draw;
    std::vector<Call> expected;
  };
  const Case kCases[] = {
      // Points and one-pixel lines: moved onto the centres of the pixels named.
      {"point", [] { qv_graphics_DrawPoint(10, 20); }, {{"DrawPoint", {10.5f, 20.5f}}}},
      {"line",
       [] { qv_graphics_DrawLine(1, 2, 30, 40); },
       {{"DrawLine", {1.5f, 2.5f, 30.5f, 40.5f}}}},
      {"triangle outline",
       [] { qv_graphics_DrawTriangleOutline(0, 0, 10, 0, 0, 10); },
       {{"DrawLine", {0.5f, 0.5f, 10.5f, 0.5f}},
        {"DrawLine", {10.5f, 0.5f, 0.5f, 10.5f}},
        {"DrawLine", {0.5f, 10.5f, 0.5f, 0.5f}}}},
      {"polygon outline closes on its first corner",
       [] {
         qv_graphics_DrawPolyOutline(Corners({0, 0, 8, 0, 8, 8, 0, 8}));
       },
       {{"DrawLine", {0.5f, 0.5f, 8.5f, 0.5f}},
        {"DrawLine", {8.5f, 0.5f, 8.5f, 8.5f}},
        {"DrawLine", {8.5f, 8.5f, 0.5f, 8.5f}},
        {"DrawLine", {0.5f, 8.5f, 0.5f, 0.5f}}}},
      {"polygon outline ignores a trailing odd value",
       [] {
         qv_graphics_DrawPolyOutline(Corners({0, 0, 8, 0, 8, 8, 99}));
       },
       {{"DrawLine", {0.5f, 0.5f, 8.5f, 0.5f}},
        {"DrawLine", {8.5f, 0.5f, 8.5f, 8.5f}},
        {"DrawLine", {8.5f, 8.5f, 0.5f, 0.5f}}}},
      {"polygon outline of two corners",
       [] {
         qv_graphics_DrawPolyOutline(Corners({0, 0, 8, 0}));
       },
       {}},
      // Rectangle outlines: strips inside the rectangle that do not overlap.
      {"rectangle outline",
       [] { qv_graphics_DrawRectOutline(10, 20, 30, 40); },
       {{"DrawRect", {10, 20, 30, 1}},
        {"DrawRect", {10, 59, 30, 1}},
        {"DrawRect", {10, 21, 1, 38}},
        {"DrawRect", {39, 21, 1, 38}}}},
      {"thick rectangle outline",
       [] { qv_graphics_DrawRectOutline(10, 20, 30, 40, 3); },
       {{"DrawRect", {10, 20, 30, 3}},
        {"DrawRect", {10, 57, 30, 3}},
        {"DrawRect", {10, 23, 3, 34}},
        {"DrawRect", {37, 23, 3, 34}}}},
      {"rectangle outline counted from the far corner",
       [] { qv_graphics_DrawRectOutline(40, 60, -30, -40); },
       {{"DrawRect", {10, 20, 30, 1}},
        {"DrawRect", {10, 59, 30, 1}},
        {"DrawRect", {10, 21, 1, 38}},
        {"DrawRect", {39, 21, 1, 38}}}},
      {"borders that meet fill the rectangle",
       [] { qv_graphics_DrawRectOutline(10, 20, 30, 40, 15); },
       {{"DrawRect", {10, 20, 30, 40}}}},
      {"outline of thickness 0", [] { qv_graphics_DrawRectOutline(10, 20, 30, 40, 0); }, {}},
      {"outline of NaN thickness", [] { qv_graphics_DrawRectOutline(10, 20, 30, 40, NAN); }, {}},
      // Filled shapes: the device's own ovals and polygons.
      {"circle", [] { qv_graphics_DrawCircle(100, 50, 10); }, {{"DrawOval", {90, 40, 20, 20}}}},
      {"ellipse",
       [] { qv_graphics_DrawEllipse(100, 50, 10, 5); },
       {{"DrawOval", {90, 45, 20, 10}}}},
      {"triangle",
       [] { qv_graphics_DrawTriangle(1, 2, 3, 4, 5, 6); },
       {{"DrawPoly", {1, 2, 3, 4, 5, 6}}}},
      {"polygon",
       [] {
         qv_graphics_DrawPoly(Corners({0, 0, 8, 0, 8, 8, 0, 8}));
       },
       {{"DrawPoly", {0, 0, 8, 0, 8, 8, 0, 8}}}},
  };
  for (const Case& c : kCases) {
    BeginFrame();
    c.draw();
    std::vector<RecordingDevice::Call> calls = CallsAfterMatrix(*device);
    ASSERT_EQ(calls.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].op, c.expected[i].op) << c.name << ", call " << i;
      EXPECT_EQ(calls[i].args, c.expected[i].args) << c.name << ", call " << i;
    }
    qv_graphics_EndRender();
  }
}

// Two triangles in a row: each reaches the device with its own corners, from the one scratch array.
TEST_F(DrawingTest, TrianglesReuseOneScratchArray) {
  BeginFrame();
  Array<float>::Rep* scratch = context->triangleCorners.Block();
  qv_graphics_DrawTriangle(1, 2, 3, 4, 5, 6);
  qv_graphics_DrawTriangle(7, 8, 9, 10, 11, 12);
  std::vector<RecordingDevice::Call> polys = device->CallsOf("DrawPoly");
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(polys[0].args, (Args{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(polys[1].args, (Args{7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(context->triangleCorners.Block(), scratch);
}

TEST_F(DrawingTest, ShapesMakeNoCollectedObjects) {
  Array<float> square = Corners({0, 0, 8, 0, 8, 8, 0, 8});
  BeginFrame();
  const int before = gc_object_count;
  for (int i = 0; i < 100; ++i) {
    qv_graphics_DrawPoint(1, 1);
    qv_graphics_DrawLine(0, 0, 5, 5);
    qv_graphics_DrawLine(0, 0, 5, 5, 3);
    qv_graphics_DrawRectOutline(0, 0, 10, 10);
    qv_graphics_DrawCircle(50, 50, 10);
    qv_graphics_DrawCircleOutline(50, 50, 10);
    qv_graphics_DrawEllipseOutline(50, 50, 10, 4);
    qv_graphics_DrawTriangle(0, 0, 5, 0, 0, 5);
    qv_graphics_DrawTriangleOutline(0, 0, 5, 0, 0, 5);
    qv_graphics_DrawPoly(square);
    qv_graphics_DrawPolyOutline(square);
  }
  EXPECT_EQ(gc_object_count, before);
}

// ---------------------------------------------------------------------------------------------
// Lines with a width: a rectangle in the line's own frame, sent as a local matrix

TEST_F(DrawingTest, LineWithAWidthIsARectangleAlongTheLine) {
  struct Case {
    const char* name;
    float x1, y1, x2, y2, width;
    Args matrix;  // the line's frame, its origin on the first point's pixel centre
    Args rect;
  };
  const Case kCases[] = {
      {"to the right", 20, 100, 80, 100, 3, {1, 0, -0.0f, 1, 20.5f, 100.5f}, {0, -1.5f, 60, 3}},
      {"downwards", 10, 10, 10, 50, 5, {0, 1, -1, 0, 10.5f, 10.5f}, {0, -2.5f, 40, 5}},
      {"to the left", 80, 0, 20, 0, 2, {-1, 0, -0.0f, -1, 80.5f, 0.5f}, {0, -1, 60, 2}},
      {"diagonal 3-4-5", 0, 0, 30, 40, 1, {0.6f, 0.8f, -0.8f, 0.6f, 0.5f, 0.5f}, {0, -0.5f, 50, 1}},
  };
  for (const Case& c : kCases) {
    BeginFrame();
    qv_graphics_DrawLine(c.x1, c.y1, c.x2, c.y2, c.width);
    ASSERT_EQ(device->Ops(), (Ops{"SetMatrix", "DrawRect"})) << c.name;
    EXPECT_EQ(device->calls[0].args, c.matrix) << c.name;
    EXPECT_EQ(device->calls[1].args, c.rect) << c.name;
    qv_graphics_EndRender();
  }
}

TEST_F(DrawingTest, LineOfLengthZeroOrNaNDrawsNothing) {
  BeginFrame();
  qv_graphics_DrawLine(5, 5, 5, 5, 3);
  qv_graphics_DrawLine(5, NAN, 8, 5, 3);
  EXPECT_TRUE(device->calls.empty());
}

// The line's matrix goes through the context's, which stays as it was and goes to the device again
// at the next draw.
TEST_F(DrawingTest, LineWithAWidthComposesWithTheMatrixAndLeavesItDirty) {
  BeginFrame();
  qv_graphics_Translate(100, 50);
  qv_graphics_Scale(2, 2);
  qv_graphics_DrawLine(0, 0, 10, 0, 2);
  ASSERT_EQ(device->Ops(), (Ops{"SetMatrix", "DrawRect"}));
  EXPECT_EQ(device->calls[0].args, (Args{2, 0, -0.0f, 2, 101, 51}));
  EXPECT_EQ(device->calls[1].args, (Args{0, -1, 10, 2}));
  EXPECT_EQ(context->ix, 2);
  EXPECT_EQ(context->tx, 100);
  EXPECT_EQ(context->matrixTop, 0) << "no stack is used";
  EXPECT_EQ(context->matrixDirty, 1);
  qv_graphics_DrawRect(0, 0, 1, 1);
  ASSERT_EQ(device->Ops(), (Ops{"SetMatrix", "DrawRect", "SetMatrix", "DrawRect"}));
  EXPECT_EQ(device->calls[2].args, (Args{2, 0, 0, 2, 100, 50}));
}

// ---------------------------------------------------------------------------------------------
// Rotate and scale

TEST_F(DrawingTest, RotateAndScaleMapLocalPoints) {
  struct Case {
    const char* name;
    std::function<void()> transform;
    float x, y;              // a local point
    float screenX, screenY;  // where it lands
  };
  const Case kCases[] = {
      {"quarter turn takes x to y (clockwise on the screen)", [] { qv_graphics_Rotate(kPi / 2); },
       1, 0, 0, 1},
      {"quarter turn takes y to -x", [] { qv_graphics_Rotate(kPi / 2); }, 0, 1, -1, 0},
      {"negative angle turns the other way", [] { qv_graphics_Rotate(-kPi / 2); }, 1, 0, 0, -1},
      {"scale", [] { qv_graphics_Scale(2, 3); }, 1, 1, 2, 3},
      {"translate, then turn about the new origin",
       [] {
         qv_graphics_Translate(100, 50);
         qv_graphics_Rotate(kPi);
       },
       10, 0, 90, 50},
      {"turn, then scale in the turned axes",
       [] {
         qv_graphics_Rotate(kPi / 2);
         qv_graphics_Scale(2, 1);
       },
       1, 0, 0, 2},
  };
  for (const Case& c : kCases) {
    BeginFrame();
    c.transform();
    float x = context->ix * c.x + context->jx * c.y + context->tx;
    float y = context->iy * c.x + context->jy * c.y + context->ty;
    EXPECT_NEAR(x, c.screenX, 1e-5f) << c.name;
    EXPECT_NEAR(y, c.screenY, 1e-5f) << c.name;
    EXPECT_EQ(context->matrixDirty, 1) << c.name;
    qv_graphics_EndRender();
  }
}

TEST_F(DrawingTest, RotateByZeroAndScaleByOneKeepTheIdentity) {
  BeginFrame();
  qv_graphics_Rotate(0);
  qv_graphics_Scale(1, 1);
  EXPECT_EQ(context->transformed, 0);
}

// ---------------------------------------------------------------------------------------------
// Errors

TEST_F(DrawingTest, ShapesOutsideRenderRaise) {
  struct Case {
    std::function<void()> draw;
    const char* message;
  };
  const Case kCases[] = {
      {[] { qv_graphics_DrawPoint(0, 0); }, kDrawPointOutsideRenderMessage},
      {[] { qv_graphics_DrawLine(0, 0, 1, 1); }, kDrawLineOutsideRenderMessage},
      {[] { qv_graphics_DrawLine(0, 0, 1, 1, 2); }, kDrawLineOutsideRenderMessage},
      {[] { qv_graphics_DrawRectOutline(0, 0, 1, 1); }, kDrawRectOutlineOutsideRenderMessage},
      {[] { qv_graphics_DrawCircle(0, 0, 1); }, kDrawCircleOutsideRenderMessage},
      {[] { qv_graphics_DrawCircleOutline(0, 0, 1); }, kDrawCircleOutsideRenderMessage},
      {[] { qv_graphics_DrawEllipse(0, 0, 1, 2); }, kDrawEllipseOutsideRenderMessage},
      {[] { qv_graphics_DrawEllipseOutline(0, 0, 1, 2); }, kDrawEllipseOutsideRenderMessage},
      {[] {
         qv_graphics_DrawPoly(Corners({0, 0, 1, 0, 0, 1}));
       },
       kDrawPolyOutsideRenderMessage},
      {[] {
         qv_graphics_DrawPolyOutline(Corners({0, 0, 1, 0, 0, 1}));
       },
       kDrawPolyOutsideRenderMessage},
      {[] { qv_graphics_DrawTriangle(0, 0, 1, 0, 0, 1); }, kDrawTriangleOutsideRenderMessage},
      {[] { qv_graphics_DrawTriangleOutline(0, 0, 1, 0, 0, 1); },
       kDrawTriangleOutsideRenderMessage},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(RaisedMessage(c.draw), c.message);
  }
  EXPECT_TRUE(device->calls.empty());
}

// The device ignores a polygon of more than 1024 corners; the framework says so instead.
TEST_F(DrawingTest, PolygonOfMoreThan1024CornersRaises) {
  BeginFrame();
  Array<float> most(2 * 1024 + 1);  // a trailing odd value does not count
  Array<float> tooMany(2 * 1025);
  EXPECT_EQ(RaisedMessage([&] { qv_graphics_DrawPoly(most); }), "");
  EXPECT_EQ(RaisedMessage([&] { qv_graphics_DrawPoly(tooMany); }), kDrawPolyTooManyCornersMessage);
  EXPECT_EQ(device->Count("DrawPoly"), 1);
}

// ---------------------------------------------------------------------------------------------
// Through the real device on the recording OpenGL

class RealDeviceShapesTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    real = new gxtkGraphics;
    real->width = kWidth;
    real->height = kHeight;
    context->device = real;
  }
  void BeginRealFrame() {
    real->BeginRender();
    qv_graphics_BeginRender();
    gl.ClearLog();
  }

  gxtkGraphics* real = nullptr;
};

// An outline runs through the corners of the filled oval of the same size, whatever the matrix's
// scale makes of its corner count.
TEST_F(RealDeviceShapesTest, OvalOutlineRunsThroughTheFilledOvalsCorners) {
  struct Case {
    const char* name;
    float scale;
    float radiusX, radiusY;
    int corners;
  };
  const Case kCases[] = {
      {"small circle: the least corners", 1, 3, 3, 12},
      {"circle", 1, 20, 20, 40},
      {"ellipse", 1, 30, 9, 36},
      {"circle scaled up", 4, 20, 20, 160},
  };
  for (const Case& c : kCases) {
    BeginRealFrame();
    qv_graphics_Scale(c.scale, c.scale);
    qv_graphics_DrawEllipse(100, 80, c.radiusX, c.radiusY);
    qv_graphics_DrawEllipseOutline(100, 80, c.radiusX, c.radiusY);
    real->EndRender();
    ASSERT_EQ(gl.draws.size(), 2u) << c.name;
    const RecordedDraw& fan = gl.draws[0];
    const RecordedDraw& lines = gl.draws[1];
    ASSERT_EQ(fan.mode, kGlTriangleFan) << c.name;
    ASSERT_EQ(fan.count, c.corners) << c.name;
    ASSERT_EQ(lines.mode, kGlLines) << c.name;
    ASSERT_EQ(lines.count, 2 * c.corners) << c.name;
    for (int i = 0; i < c.corners; ++i) {
      // Line i runs from corner i to corner i + 1, half a pixel (before the matrix) away.
      const RecordedVertex& start = lines.vertices[2 * i];
      const RecordedVertex& end = lines.vertices[2 * i + 1];
      const RecordedVertex& next = fan.vertices[(i + 1) % c.corners];
      float shift = 0.5f * c.scale;
      EXPECT_NEAR(start.x, fan.vertices[i].x + shift, 1e-3f) << c.name << ", corner " << i;
      EXPECT_NEAR(start.y, fan.vertices[i].y + shift, 1e-3f) << c.name << ", corner " << i;
      EXPECT_NEAR(end.x, next.x + shift, 1e-3f) << c.name << ", corner " << i;
      EXPECT_NEAR(end.y, next.y + shift, 1e-3f) << c.name << ", corner " << i;
    }
    qv_graphics_EndRender();
  }
}

// Lines with a width, rectangles and rectangle outlines are all quads: colour and matrix changes
// between them keep one batch, and a full batch of 256 quads starts the next.
TEST_F(RealDeviceShapesTest, LinesWithAWidthShareTheQuadBatch) {
  BeginRealFrame();
  for (int i = 0; i < 251; ++i) {
    qv_graphics_SetColor(static_cast<float>(i), 0, 0);
    qv_graphics_DrawLine(0, static_cast<float>(i), 100, static_cast<float>(i) + 30, 3);
  }
  qv_graphics_DrawRect(0, 0, 5, 5);
  qv_graphics_DrawRectOutline(10, 10, 20, 20);  // four quads, the last the 256th: a full batch
  qv_graphics_DrawLine(0, 0, 10, 0, 1);
  real->EndRender();
  ASSERT_EQ(gl.draws.size(), 2u);
  EXPECT_EQ(gl.draws[0].mode, kGlTriangles);
  EXPECT_EQ(gl.draws[0].count, 256 * 6);
  EXPECT_EQ(gl.draws[1].count, 1 * 6);
  // The first line: a 3-pixel band around (0.5, 0.5) .. (100.5, 30.5).
  const std::vector<RecordedVertex>& v = gl.draws[0].vertices;
  float length = std::sqrt(100.0f * 100.0f + 30.0f * 30.0f);
  float nx = -30.0f / length * 1.5f, ny = 100.0f / length * 1.5f;  // half the width across
  const float kCorners[4][2] = {{0.5f - nx, 0.5f - ny},
                                {100.5f - nx, 30.5f - ny},
                                {100.5f + nx, 30.5f + ny},
                                {0.5f + nx, 0.5f + ny}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].x, kCorners[i][0], 1e-3f) << "corner " << i;
    EXPECT_NEAR(v[i].y, kCorners[i][1], 1e-3f) << "corner " << i;
  }
}

// One-pixel lines, outlines of every kind and points: lines share the line batch; a point is a
// batch of its own kind.
TEST_F(RealDeviceShapesTest, OutlinesShareTheLineBatch) {
  BeginRealFrame();
  qv_graphics_DrawLine(0, 0, 10, 10);
  qv_graphics_DrawTriangleOutline(0, 0, 10, 0, 0, 10);
  qv_graphics_DrawPolyOutline(Corners({0, 0, 8, 0, 8, 8, 0, 8}));
  qv_graphics_DrawCircleOutline(50, 50, 3);  // 12 lines
  qv_graphics_DrawPoint(1, 1);
  qv_graphics_DrawPoint(2, 2);
  real->EndRender();
  ASSERT_EQ(gl.draws.size(), 2u);
  EXPECT_EQ(gl.draws[0].mode, kGlLines);
  EXPECT_EQ(gl.draws[0].count, 2 * (1 + 3 + 4 + 12));
  EXPECT_EQ(gl.draws[1].mode, kGlPoints);
  EXPECT_EQ(gl.draws[1].count, 2);
}
