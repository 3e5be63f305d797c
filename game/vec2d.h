// qv_main_Vec2D: the game's 2-D vector of floats (positions, steps, the camera).
#pragma once

#include "runtime/object.h"

class qv_main_Vec2D : public Object {
 public:
  qv_main_Vec2D() = default;
  qv_main_Vec2D(float x, float y) : x(x), y(y) {}

  virtual int Set(float newX, float newY);
  virtual int Add(float dx, float dy);

  float x = 0;
  float y = 0;
};
