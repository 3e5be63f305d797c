// qv_main_zolRect: an axis-aligned rectangle that keeps its right and bottom edges, with an
// inclusive point test. The game uses one as the area in which blocks stay in play.
//
// Use:
//   qv_main_zolRect* area = new qv_main_zolRect;
//   area->Set(-16, -240, 672, 960);          // right 656, bottom 720
//   area->Contains(656, 720);                // true: both bounds are inclusive
//
// Contains tests against right and bottom, not width and height: a rectangle whose fields are
// written one by one must call UpdateEdges before it is tested.
#pragma once

#include "runtime/object.h"

class qv_main_zolRect : public Object {
 public:
  qv_main_zolRect() = default;
  // Calls Set with the four values.
  qv_main_zolRect(float x, float y, float width, float height);

  // right = width + x; bottom = height + y.
  virtual int UpdateEdges();
  // Stores the four values, then UpdateEdges through its virtual slot.
  virtual int Set(float newX, float newY, float newWidth, float newHeight);
  // x <= px <= right and y <= py <= bottom, each argument converted to float first.
  virtual bool Contains(int px, int py);

  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float right = 0;   // x + width as of the last UpdateEdges
  float bottom = 0;  // y + height as of the last UpdateEdges
};
