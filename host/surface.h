// gxtkSurface: one decoded image held in an OpenGL texture, drawn whole or in pieces by the
// graphics device. Owns the texture name; the image sits in the texture's top-left corner.
//
// Use:
//   gxtkSurface* surface = graphics->LoadSurface(String::FromChars("ship.png"));  // or null
//   graphics->DrawSurfaceRect(surface, x, y, 16, 0, 16, 16);  // source rectangle in image pixels
//   surface->Discard();                                        // frees the texture early
//
// Surfaces are made only by gxtkGraphics::LoadSurface (host/surface.cpp). The texture goes with
// Discard or with the collector's destruction of the surface, both on the main thread with the
// OpenGL context current. After Discard the surface draws with texture 0.
#pragma once

#include "runtime/object.h"

#include <cstdint>

class gxtkSurface : public gxtkObject {
 public:
  gxtkSurface(uint32_t texture, int32_t width, int32_t height, float uScale, float vScale);
  ~gxtkSurface() override;

  virtual int Discard();
  virtual int Width();
  virtual int Height();
  virtual int IsLoaded();

  uint32_t texture;  // OpenGL texture name; 0 once discarded
  int32_t width;     // image width in pixels (not the texture's)
  int32_t height;    // image height in pixels
  float uScale;      // 1 / texture width: texture u per image pixel
  float vScale;      // 1 / texture height: texture v per image pixel
};
