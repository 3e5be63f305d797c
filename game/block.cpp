// qv_main_Block: initialisation, colour, position, and the draw-then-move step.
#include "game/block.h"

#include "framework/graphics_context.h"

namespace {

// The view centre on the 640 x 480 screen: a camera at this point draws world coordinates
// unchanged.
constexpr double kScreenCentreX = 320;
constexpr double kScreenCentreY = 240;

}  // namespace

qv_main_Block::qv_main_Block() { velocity = new qv_main_Vec2D(); }

void qv_main_Block::mark_children() {
  gc_shade(position);
  gc_shade(velocity);
}

qv_main_Block* qv_main_Block::Init(float x, float y, float newSize, float newDepth) {
  position = new qv_main_Vec2D(x, y);
  size = newSize;
  depth = newDepth;
  return this;
}

int qv_main_Block::SetColor(float newRed, float newGreen, float newBlue) {
  red = newRed;
  green = newGreen;
  blue = newBlue;
  return 0;
}

int qv_main_Block::SetPosition(float newX, float newY) {
  position->x = newX;
  position->y = newY;
  return 0;
}

int qv_main_Block::DrawAndMove(qv_main_Vec2D* camera, qv_main_Vec2D* step) {
  qv_graphics_SetColor(red, green, blue);
  // Each corner coordinate is computed in double and rounded to float once.
  const float left = static_cast<float>((kScreenCentreX - camera->x) +
                                        (static_cast<double>(position->x) - size * 0.5));
  const float top = static_cast<float>((kScreenCentreY - camera->y) +
                                       (static_cast<double>(position->y) - size * 0.5));
  qv_graphics_DrawRect(left, top, size, size);
  const float dx = step->x * depth;
  const float dy = step->y * depth;
  position->Add(dx, dy);
  return 0;
}
