// Shapes: each checks that a frame is being rendered, sends the matrix and hands the device its
// points, lines, rectangles, ovals or polygons. Outlines and lines with a width are made here from
// the device's lines and rectangles; filled circles, ellipses and polygons are the device's own.
#include "framework/shapes.h"

#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "host/graphics_device.h"
#include "runtime/runtime_error.h"

#include <cmath>

namespace {

// Points and one-pixel lines are moved onto the centres of the pixels their coordinates name, so
// that the rasteriser's choice is never a tie between two pixels.
constexpr float kPixelCentre = 0.5f;
constexpr int kPolyMinCorners = 3;  // fewer corners enclose nothing
// The device's oval corner count, repeated so that an outline runs through the corners of the
// filled oval of the same size: as many corners as the radii on the screen sum to in pixels, at
// least 12, at most one batch, in multiples of 4 so that the four quadrants are sampled alike.
constexpr int kOvalMinCorners = 12;
constexpr int kOvalMaxCorners = kGraphicsMaxVertices;
constexpr int kOvalCornerStep = 4;
constexpr float kTwoPi = 6.2831855f;  // the single-precision value of 2 pi, as the device's

[[noreturn]] void raiseShapeError(const char* message) {
  RaiseError(String::FromChars(message));
}

// The device being drawn to, after the matrix has been sent; raises message outside rendering.
gxtkGraphics* drawingDevice(const char* message) {
  gxtkGraphics* device = renderDevice;
  if (device == nullptr)
    raiseShapeError(message);
  qv_graphics_SyncMatrix();
  return device;
}

// A one-pixel line between two points given in pixel coordinates.
inline void addLine(gxtkGraphics* device, float x1, float y1, float x2, float y2) {
  device->DrawLine(x1 + kPixelCentre, y1 + kPixelCentre, x2 + kPixelCentre, y2 + kPixelCentre);
}

// Corner count of an oval with radii xr and yr under the context's matrix, which the device also
// has once the matrix is synchronised.
int ovalCorners(const qv_graphics_GraphicsContext* context, float xr, float yr) {
  float estimate;
  if (context->transformed != 0) {
    float ax = context->ix * xr, ay = context->iy * xr;
    float bx = context->jx * yr, by = context->jy * yr;
    estimate = std::sqrt(ax * ax + ay * ay) + std::sqrt(bx * bx + by * by);
  } else {
    estimate = std::fabs(xr) + std::fabs(yr);
  }
  if (estimate >= static_cast<float>(kOvalMaxCorners))
    return kOvalMaxCorners;
  if (estimate >= static_cast<float>(kOvalMinCorners)) {
    int n = static_cast<int>(estimate);
    return n - n % kOvalCornerStep;
  }
  return kOvalMinCorners;  // also for NaN, which no comparison accepts
}

// The oval's corners computed as the device computes a filled oval's, joined by one-pixel lines.
void addOvalOutline(gxtkGraphics* device, float x, float y, float xr, float yr) {
  int n = ovalCorners(graphicsContext, xr, yr);
  float count = static_cast<float>(n);
  float firstX = x + xr, firstY = y;
  float lastX = firstX, lastY = firstY;
  for (int i = 1; i < n; ++i) {
    float theta = static_cast<float>(i) * kTwoPi / count;
    float px = x + std::cos(theta) * xr;
    float py = y - std::sin(theta) * yr;
    addLine(device, lastX, lastY, px, py);
    lastX = px;
    lastY = py;
  }
  addLine(device, lastX, lastY, firstX, firstY);
}

}  // namespace

int qv_graphics_DrawPoint(float x, float y) {
  gxtkGraphics* device = drawingDevice(kDrawPointOutsideRenderMessage);
  device->DrawPoint(x + kPixelCentre, y + kPixelCentre);
  return 0;
}

int qv_graphics_DrawLine(float x1, float y1, float x2, float y2) {
  gxtkGraphics* device = drawingDevice(kDrawLineOutsideRenderMessage);
  addLine(device, x1, y1, x2, y2);
  return 0;
}

// A rectangle in the line's own frame: x along the line from its first point, y across it. The
// frame goes to the device as a local matrix, so the rectangle joins the device's quad batch.
int qv_graphics_DrawLine(float x1, float y1, float x2, float y2, float width) {
  gxtkGraphics* device = renderDevice;
  if (device == nullptr)
    raiseShapeError(kDrawLineOutsideRenderMessage);
  float dx = x2 - x1;
  float dy = y2 - y1;
  float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0))
    return 0;  // no direction to draw across; NaN too
  float ux = dx / length, uy = dy / length;
  qv_graphics_SyncLocalMatrix(ux, uy, -uy, ux, x1 + kPixelCentre, y1 + kPixelCentre);
  device->DrawRect(0, -0.5f * width, length, width);
  return 0;
}

int qv_graphics_DrawRectOutline(float x, float y, float w, float h, float thickness) {
  gxtkGraphics* device = drawingDevice(kDrawRectOutlineOutsideRenderMessage);
  // The same pixels whichever corner the size counts from.
  if (w < 0) {
    x += w;
    w = -w;
  }
  if (h < 0) {
    y += h;
    h = -h;
  }
  if (!(2 * thickness < w && 2 * thickness < h)) {
    // The borders meet: the outline is the whole rectangle. A thickness of 0 or less (or NaN)
    // draws nothing.
    if (thickness > 0)
      device->DrawRect(x, y, w, h);
    return 0;
  }
  if (!(thickness > 0))
    return 0;
  // Four strips that do not overlap, so that a translucent outline is even all round.
  float inner = h - 2 * thickness;
  device->DrawRect(x, y, w, thickness);
  device->DrawRect(x, y + h - thickness, w, thickness);
  device->DrawRect(x, y + thickness, thickness, inner);
  device->DrawRect(x + w - thickness, y + thickness, thickness, inner);
  return 0;
}

int qv_graphics_DrawCircle(float x, float y, float radius) {
  gxtkGraphics* device = drawingDevice(kDrawCircleOutsideRenderMessage);
  device->DrawOval(x - radius, y - radius, 2 * radius, 2 * radius);
  return 0;
}

int qv_graphics_DrawCircleOutline(float x, float y, float radius) {
  gxtkGraphics* device = drawingDevice(kDrawCircleOutsideRenderMessage);
  addOvalOutline(device, x, y, radius, radius);
  return 0;
}

int qv_graphics_DrawEllipse(float x, float y, float radiusX, float radiusY) {
  gxtkGraphics* device = drawingDevice(kDrawEllipseOutsideRenderMessage);
  device->DrawOval(x - radiusX, y - radiusY, 2 * radiusX, 2 * radiusY);
  return 0;
}

int qv_graphics_DrawEllipseOutline(float x, float y, float radiusX, float radiusY) {
  gxtkGraphics* device = drawingDevice(kDrawEllipseOutsideRenderMessage);
  addOvalOutline(device, x, y, radiusX, radiusY);
  return 0;
}

int qv_graphics_DrawPoly(Array<float> corners) {
  gxtkGraphics* device = renderDevice;
  if (device == nullptr)
    raiseShapeError(kDrawPolyOutsideRenderMessage);
  if (corners.Length() / 2 > kGraphicsMaxVertices)
    raiseShapeError(kDrawPolyTooManyCornersMessage);
  qv_graphics_SyncMatrix();
  device->DrawPoly(corners);  // fewer than 3 corners: the device draws nothing
  return 0;
}

int qv_graphics_DrawPolyOutline(Array<float> corners) {
  gxtkGraphics* device = drawingDevice(kDrawPolyOutsideRenderMessage);
  int n = corners.Length() / 2;
  if (n < kPolyMinCorners)
    return 0;
  const float* xy = corners.Data();
  for (int k = 0; k < n - 1; ++k)
    addLine(device, xy[2 * k], xy[2 * k + 1], xy[2 * k + 2], xy[2 * k + 3]);
  addLine(device, xy[2 * n - 2], xy[2 * n - 1], xy[0], xy[1]);
  return 0;
}

int qv_graphics_DrawTriangle(float x1, float y1, float x2, float y2, float x3, float y3) {
  gxtkGraphics* device = drawingDevice(kDrawTriangleOutsideRenderMessage);
  Array<float> corners = graphicsContext->triangleCorners;
  corners[0] = x1;
  corners[1] = y1;
  corners[2] = x2;
  corners[3] = y2;
  corners[4] = x3;
  corners[5] = y3;
  device->DrawPoly(corners);
  return 0;
}

int qv_graphics_DrawTriangleOutline(float x1, float y1, float x2, float y2, float x3, float y3) {
  gxtkGraphics* device = drawingDevice(kDrawTriangleOutsideRenderMessage);
  addLine(device, x1, y1, x2, y2);
  addLine(device, x2, y2, x3, y3);
  addLine(device, x3, y3, x1, y1);
  return 0;
}
