// gxtkGraphics: the OpenGL 1.1 primitive batcher. Owns the vertex buffer and quad index table (in
// the object itself) and the pending batch; reaches OpenGL only through the table in host/gl_api.h.
//
// Use, once per frame (the host does this around every render event):
//   graphics->width = w; graphics->height = h;
//   graphics->BeginRender();               // viewport, projection, client arrays, blending
//   graphics->SetColor(255, 0, 255); graphics->DrawRect(10, 10, 8, 8); ...
//   graphics->EndRender();                 // flushes the last batch
//
// Consecutive primitives of one kind (and, for textured quads, one surface) share one draw call, up
// to 1024 vertices. Colour and matrix are applied on the CPU as vertices are added, so changing
// them never draws. Nothing is allocated while drawing. OpenGL errors are not checked.
#pragma once

#include "runtime/array.h"
#include "runtime/object.h"
#include "runtime/string.h"

#include <cstdint>

class gxtkSurface;

enum class BatchKind : int32_t { None = 0, Points = 1, Lines = 2, Quads = 4, Fan = 5 };

// The record OpenGL reads from the client arrays: 20 bytes, no padding.
struct GraphicsVertex {
  float x, y;      // window pixels, y down
  float u, v;      // texture coordinates
  uint32_t color;  // bytes red, green, blue, alpha (premultiplied)
};
static_assert(sizeof(GraphicsVertex) == 20, "OpenGL reads 20-byte vertex records");

constexpr int kGraphicsMaxVertices = 1024;  // one draw call's worth; every batch starts at vertex 0
constexpr int kGraphicsMaxQuads = kGraphicsMaxVertices / 4;
constexpr int kGraphicsMaxLines = kGraphicsMaxVertices / 2;

class gxtkGraphics : public gxtkObject {
 public:
  gxtkGraphics();

  virtual int IsReady();
  virtual int Width();
  virtual int Height();
  virtual gxtkSurface* LoadSurface(String path);
  virtual int Clear(float r, float g, float b);
  virtual int SetAlpha(float a);
  virtual int SetColor(float r, float g, float b);
  virtual int SetBlend(int blend);
  virtual int SetScissor(int x, int y, int w, int h);
  virtual int SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty);
  virtual int DrawPoint(float x, float y);
  virtual int DrawRect(float x, float y, float w, float h);
  virtual int DrawLine(float x1, float y1, float x2, float y2);
  virtual int DrawOval(float x, float y, float w, float h);
  virtual int DrawPoly(Array<float> verts);
  virtual int DrawSurface(gxtkSurface* surface, float x, float y);
  virtual int DrawSurfaceRect(gxtkSurface* surface, float x, float y, int sx, int sy, int sw, int sh);

  void BeginRender();
  void Flush();
  void EndRender();

  int32_t ready;
  int32_t width;
  int32_t height;
  uint32_t packedColor;
  float red, green, blue;
  float alpha;
  float ix, iy, jx, jy, tx, ty;
  bool transformed;
  GraphicsVertex vertices[kGraphicsMaxVertices];
  uint16_t quadIndices[kGraphicsMaxQuads * 6];
  BatchKind batchKind;
  int32_t batchCount;
  // Not traced and not owned: read only while batchCount > 0, when the surface is still being
  // drawn this frame and so still reachable from the application; null whenever batchCount is 0,
  // so that no reference to a collected surface stays behind.
  gxtkSurface* batchSurface;
};
