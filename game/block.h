// qv_main_Block: a coloured square with a position, a size, a depth and a velocity; it draws
// itself through the drawing context and moves by a step scaled by its depth. The player and
// every falling block are blocks.
//
// Use:
//   qv_main_Block* b = (new qv_main_Block)->Init(320, 240, 8, 1.0f);   // Init before anything else
//   b->SetColor(255, 0, 255);
//   b->DrawAndMove(camera, step);     // inside OnRender: draws where it is, then moves
//
// No projection: the square is always size x size, centred on the position shifted by
// (320, 240) minus the camera; depth only scales how far each step moves it.
#pragma once

#include "game/vec2d.h"
#include "runtime/object.h"

class qv_main_Block : public Object {
 public:
  qv_main_Block();
  void mark_children() override;

  virtual int SetColor(float newRed, float newGreen, float newBlue);
  // Writes into the vector position already refers to; holders of that vector see the change.
  virtual int SetPosition(float newX, float newY);
  // Draws the square at the current position, then adds step times depth to the position.
  virtual int DrawAndMove(qv_main_Vec2D* camera, qv_main_Vec2D* step);

  // position = a new vector (x, y); then size and depth. Returns this block.
  qv_main_Block* Init(float x, float y, float newSize, float newDepth);

  gc_ptr<qv_main_Vec2D> position;  // centre of the square; null until Init
  float size = 0;
  float depth = 1.0f;  // factor applied to every step
  float red = 255;
  float green = 255;
  float blue = 255;
  gc_ptr<qv_main_Vec2D> velocity;  // the block's own step; the game steers the player with it
};
