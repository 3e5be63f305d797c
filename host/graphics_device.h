// gxtkGraphics: the primitive batcher. Owns the vertex array (in the object itself) and the pending
// batch, and hands each finished batch to the drawing backend in use (host/draw_backend.h).
//
// Use, once per frame (the host does this around every render event):
//   graphics->width = w; graphics->height = h;
//   graphics->BeginRender();               // the backend's frame: viewport, projection, blending
//   graphics->SetColor(255, 0, 255); graphics->DrawRect(10, 10, 8, 8); ...
//   graphics->EndRender();                 // flushes the last batch
//
// Consecutive primitives of one kind (and, for textured quads, one surface) share one draw call, up
// to 1024 vertices. Colour and matrix are applied on the CPU as vertices are added, so changing
// them never draws; blending and scissor draw the pending batch first, clearing drops it. Nothing
// is allocated while drawing. Errors of the graphics API are not checked.
#pragma once

#include "host/draw_backend.h"
#include "runtime/array.h"
#include "runtime/object.h"
#include "runtime/string.h"

#include <cstdint>

class gxtkSurface;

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
  BatchKind batchKind;
  int32_t batchCount;
  // Not traced and not owned: read only while batchCount > 0, when the surface is still being
  // drawn this frame and so still reachable from the application; null whenever batchCount is 0,
  // so that no reference to a collected surface stays behind.
  gxtkSurface* batchSurface;

 private:
  // Flush's hand-over of a pending batch to the backend: once in hundreds of primitives, so kept
  // out of line, off the path each primitive takes.
  [[gnu::noinline, gnu::cold]] void drawPendingBatch();
};
