// qv_main_Vec2D: the game's 2-D vector of floats (positions, steps, the camera).
//
// Use:
//   qv_main_Vec2D* v = new qv_main_Vec2D(320, 240);
//   v->Add(0, 2.5f);                          // x = dx + x, y = y + dy, in float
//
// It refers to no other object, so it shades nothing for the collector.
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
