// gxtkGraphics: batch admission, the primitives, ovals and polygons, and the flush that hands the
// batch to the drawing backend. Every draw goes through drawBackend.
#include "host/graphics_device.h"

#include "host/surface.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

constexpr int kPointsCapacity = kGraphicsMaxVertices;
constexpr int kVerticesPerQuad = 4;
constexpr int kVerticesPerLine = 2;
// Ovals take as many vertices as their on-screen radii sum to in pixels: at least 12, so that small
// ovals still look round, at most what one batch holds, in multiples of 4 so that the four
// quadrants are sampled alike.
constexpr int kOvalMinVertices = 12;
constexpr int kOvalMaxVertices = kGraphicsMaxVertices;
constexpr int kOvalVertexStep = 4;
constexpr int kPolyMinVertices = 3;  // fewer vertices enclose nothing
constexpr float kTwoPi = 6.2831855f;  // the single-precision value of 2 pi
constexpr float kByteMax = 255.0f;
constexpr int kAdditiveBlend = 1;     // SetBlend's one special value; all others blend by alpha
constexpr uint32_t kAlphaByteMask = 0xFF000000u;  // byte 3 of packedColor

// One colour byte from a premultiplied component expected in 0..255, cut toward zero. Values
// outside that range are clamped and NaN gives 0: converting them unclamped would be undefined.
inline uint32_t colorByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= kByteMax) return 255;
  return static_cast<uint32_t>(value);
}

// Stores (x, y) through the device's matrix; the untransformed case copies.
inline void setPosition(const gxtkGraphics& g, GraphicsVertex& vertex, float x, float y) {
  if (g.transformed) {
    vertex.x = g.ix * x + g.jx * y + g.tx;
    vertex.y = g.iy * x + g.jy * y + g.ty;
  } else {
    vertex.x = x;
    vertex.y = y;
  }
}

// Batch admission: flushes when the pending batch has another kind or surface or is full, then
// claims the next primitive's vertices and returns the first of them. capacity counts primitives:
// points, lines or quads, each verticesEach vertices long, all starting at vertex 0.
inline GraphicsVertex* admit(gxtkGraphics& g, BatchKind kind, int capacity, int verticesEach,
                             gxtkSurface* surface) {
  if (g.batchKind != kind || g.batchCount == capacity || g.batchSurface != surface) {
    g.Flush();
    g.batchKind = kind;
    g.batchSurface = surface;
  }
  GraphicsVertex* first = &g.vertices[g.batchCount * verticesEach];
  g.batchCount += 1;
  return first;
}

// The corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) in this order, with the current colour.
inline void writeQuad(const gxtkGraphics& g, GraphicsVertex* v, float x0, float y0, float x1,
                      float y1) {
  if (g.transformed) {
    setPosition(g, v[0], x0, y0);
    setPosition(g, v[1], x1, y0);
    setPosition(g, v[2], x1, y1);
    setPosition(g, v[3], x0, y1);
  } else {
    v[0].x = x0;
    v[0].y = y0;
    v[1].x = x1;
    v[1].y = y0;
    v[2].x = x1;
    v[2].y = y1;
    v[3].x = x0;
    v[3].y = y1;
  }
  uint32_t color = g.packedColor;
  v[0].color = color;
  v[1].color = color;
  v[2].color = color;
  v[3].color = color;
}

inline void writeTexCoords(GraphicsVertex* v, float u0, float v0, float u1, float v1) {
  v[0].u = u0;
  v[0].v = v0;
  v[1].u = u1;
  v[1].v = v0;
  v[2].u = u1;
  v[2].v = v1;
  v[3].u = u0;
  v[3].v = v1;
}

// Vertex count of an oval whose transformed radii sum to estimate pixels.
int ovalVertexCount(float estimate) {
  if (estimate >= static_cast<float>(kOvalMaxVertices)) return kOvalMaxVertices;
  if (estimate >= static_cast<float>(kOvalMinVertices)) {
    int n = static_cast<int>(estimate);
    return n - n % kOvalVertexStep;
  }
  return kOvalMinVertices;  // also for NaN, which no comparison accepts
}

// Vertices of a batch of count primitives of the given kind.
int32_t vertexCountOf(BatchKind kind, int32_t count) {
  switch (kind) {
    case BatchKind::Lines:
      return count * kVerticesPerLine;
    case BatchKind::Quads:
      return count * kVerticesPerQuad;
    default:
      return count;  // points, and the vertices of a fan
  }
}

}  // namespace

gxtkGraphics::gxtkGraphics()
    : ready(1),
      width(0),
      height(0),
      packedColor(0),
      red(0),
      green(0),
      blue(0),
      alpha(0),
      ix(0),
      iy(0),
      jx(0),
      jy(0),
      tx(0),
      ty(0),
      transformed(false),
      batchKind(BatchKind::None),
      batchCount(0),
      batchSurface(nullptr) {
  std::memset(static_cast<void*>(vertices), 0, sizeof vertices);
}

int gxtkGraphics::IsReady() { return ready; }

int gxtkGraphics::Width() { return width; }

int gxtkGraphics::Height() { return height; }

int gxtkGraphics::Clear(float r, float g, float b) {
  batchCount = 0;  // primitives not yet drawn would land under the cleared colour: drop them
  batchSurface = nullptr;
  drawBackend->Clear(r / kByteMax, g / kByteMax, b / kByteMax);
  return 0;
}

int gxtkGraphics::SetAlpha(float a) {
  alpha = a;
  packedColor = colorByte(red * alpha) | colorByte(green * alpha) << 8 |
                colorByte(blue * alpha) << 16 | colorByte(kByteMax * alpha) << 24;
  return 0;
}

// The alpha byte depends on alpha only, so the one SetAlpha packed last is kept.
int gxtkGraphics::SetColor(float r, float g, float b) {
  red = r;
  green = g;
  blue = b;
  packedColor = colorByte(red * alpha) | colorByte(green * alpha) << 8 |
                colorByte(blue * alpha) << 16 | (packedColor & kAlphaByteMask);
  return 0;
}

int gxtkGraphics::SetBlend(int blend) {
  Flush();
  drawBackend->SetBlend(blend == kAdditiveBlend ? BlendMode::Additive : BlendMode::Alpha);
  return 0;
}

int gxtkGraphics::SetScissor(int x, int y, int w, int h) {
  Flush();
  if (x == 0 && y == 0 && w == width && h == height) {
    drawBackend->SetScissor(false, 0, 0, 0, 0);
  } else {
    // The rectangle comes with a top-left origin; backends count rows from the bottom.
    drawBackend->SetScissor(true, x, height - y - h, w, h);
  }
  return 0;
}

int gxtkGraphics::SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty) {
  this->ix = ix;
  this->iy = iy;
  this->jx = jx;
  this->jy = jy;
  this->tx = tx;
  this->ty = ty;
  // Written as a negation so that a NaN anywhere counts as transformed.
  transformed = !(ix == 1.0f && iy == 0.0f && jx == 0.0f && jy == 1.0f && tx == 0.0f && ty == 0.0f);
  return 0;
}

int gxtkGraphics::DrawPoint(float x, float y) {
  GraphicsVertex* v = admit(*this, BatchKind::Points, kPointsCapacity, 1, nullptr);
  setPosition(*this, v[0], x, y);
  v[0].color = packedColor;
  return 0;
}

int gxtkGraphics::DrawRect(float x, float y, float w, float h) {
  GraphicsVertex* v = admit(*this, BatchKind::Quads, kGraphicsMaxQuads, kVerticesPerQuad, nullptr);
  writeQuad(*this, v, x, y, x + w, y + h);
  return 0;
}

int gxtkGraphics::DrawLine(float x1, float y1, float x2, float y2) {
  GraphicsVertex* v = admit(*this, BatchKind::Lines, kGraphicsMaxLines, kVerticesPerLine, nullptr);
  setPosition(*this, v[0], x1, y1);
  setPosition(*this, v[1], x2, y2);
  v[0].color = packedColor;
  v[1].color = packedColor;
  return 0;
}

int gxtkGraphics::DrawOval(float x, float y, float w, float h) {
  Flush();
  batchKind = BatchKind::Fan;
  batchSurface = nullptr;
  float xr = w * 0.5f;
  float yr = h * 0.5f;
  float cx = x + xr;
  float cy = y + yr;
  float estimate;
  if (transformed) {
    // The lengths of the two radii after the matrix.
    float ax = ix * xr, ay = iy * xr;
    float bx = jx * yr, by = jy * yr;
    float a = std::sqrt(ax * ax + ay * ay);
    float b = std::sqrt(bx * bx + by * by);
    estimate = a + b;
  } else {
    estimate = std::fabs(xr) + std::fabs(yr);
  }
  int n = ovalVertexCount(estimate);
  uint32_t color = packedColor;
  float count = static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    // From the right-most point upwards on the screen (y grows downwards): counter-clockwise.
    float theta = static_cast<float>(i) * kTwoPi / count;
    float px = cx + std::cos(theta) * xr;
    float py = cy - std::sin(theta) * yr;
    setPosition(*this, vertices[i], px, py);
    vertices[i].color = color;
  }
  batchCount = n;
  Flush();
  return 0;
}

int gxtkGraphics::DrawPoly(Array<float> verts) {
  int n = verts.Length() / 2;  // a trailing odd value is ignored
  if (n < kPolyMinVertices || n > kGraphicsMaxVertices) return 0;
  Flush();
  batchKind = BatchKind::Fan;
  batchSurface = nullptr;
  const float* xy = verts.Data();
  uint32_t color = packedColor;
  for (int k = 0; k < n; ++k) {
    setPosition(*this, vertices[k], xy[2 * k], xy[2 * k + 1]);
    vertices[k].color = color;
  }
  batchCount = n;
  Flush();
  return 0;
}

int gxtkGraphics::DrawSurface(gxtkSurface* surface, float x, float y) {
  GraphicsVertex* v = admit(*this, BatchKind::Quads, kGraphicsMaxQuads, kVerticesPerQuad, surface);
  float w = static_cast<float>(surface->width);
  float h = static_cast<float>(surface->height);
  writeQuad(*this, v, x, y, x + w, y + h);
  writeTexCoords(v, 0.0f, 0.0f, w * surface->uScale, h * surface->vScale);
  return 0;
}

int gxtkGraphics::DrawSurfaceRect(gxtkSurface* surface, float x, float y, int sx, int sy, int sw,
                                  int sh) {
  GraphicsVertex* v = admit(*this, BatchKind::Quads, kGraphicsMaxQuads, kVerticesPerQuad, surface);
  writeQuad(*this, v, x, y, x + static_cast<float>(sw), y + static_cast<float>(sh));
  // The source edges are integer sums, made in 64 bits so that no int can overflow.
  float left = static_cast<float>(sx);
  float right = static_cast<float>(static_cast<int64_t>(sx) + sw);
  float top = static_cast<float>(sy);
  float bottom = static_cast<float>(static_cast<int64_t>(sy) + sh);
  writeTexCoords(v, left * surface->uScale, top * surface->vScale, right * surface->uScale,
                 bottom * surface->vScale);
  return 0;
}

void gxtkGraphics::BeginRender() {
  if (ready == 0) return;
  drawBackend->BeginFrame(width, height, vertices);
  batchCount = 0;
  batchSurface = nullptr;
}

void gxtkGraphics::Flush() {
  if (batchCount != 0) drawPendingBatch();
}

void gxtkGraphics::drawPendingBatch() {
  gxtkSurface* surface = batchSurface;
  DrawBatch batch;
  batch.kind = batchKind;
  batch.vertices = vertices;
  batch.vertexCount = vertexCountOf(batchKind, batchCount);
  batch.textured = surface != nullptr;
  batch.texture = surface != nullptr ? surface->texture : 0;
  drawBackend->Draw(batch);
  batchCount = 0;
  batchSurface = nullptr;  // may be collected from now on: no reference to it stays behind
}

void gxtkGraphics::EndRender() {
  if (ready == 0) return;
  Flush();
  drawBackend->EndFrame();
}
