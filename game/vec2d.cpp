// qv_main_Vec2D: setting and adding.
#include "game/vec2d.h"

int qv_main_Vec2D::Set(float newX, float newY) {
  x = newX;
  y = newY;
  return 0;
}

// Changes this vector in place, so every holder sees the sum.
int qv_main_Vec2D::Add(float dx, float dy) {
  x = dx + x;
  y = y + dy;
  return 0;
}
