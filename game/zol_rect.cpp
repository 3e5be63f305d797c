// qv_main_zolRect: keeping the edges and the inclusive point test.
#include "game/zol_rect.h"

qv_main_zolRect::qv_main_zolRect(float x, float y, float width, float height) {
  // During construction this virtual call resolves to this class's Set, never to an override.
  Set(x, y, width, height);
}

int qv_main_zolRect::UpdateEdges() {
  right = width + x;
  bottom = height + y;
  return 0;
}

int qv_main_zolRect::Set(float newX, float newY, float newWidth, float newHeight) {
  x = newX;
  y = newY;
  width = newWidth;
  height = newHeight;
  UpdateEdges();
  return 0;
}

bool qv_main_zolRect::Contains(int px, int py) {
  const float fx = static_cast<float>(px);
  const float fy = static_cast<float>(py);
  // PlayFrame truncates positions toward zero before calling, so x = -16.9 arrives as -16 and
  // still counts as inside.
  return x <= fx && fx <= right && y <= fy && fy <= bottom;
}
