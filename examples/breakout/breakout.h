// qv_breakout_Breakout: a paddle, a ball and six rows of bricks; the score, three balls a game, and
// the best score kept in the state file between runs. qv_breakout_Brick: one brick of the wall.
#pragma once

#include "framework/app.h"
#include "framework/audio.h"
#include "runtime/array.h"
#include "runtime/object.h"

// The window's client size in pixels, stated once: main.cpp opens the window at it and the game
// lays out its field in it.
constexpr int kBreakoutWidth = 480;
constexpr int kBreakoutHeight = 600;

class qv_breakout_Brick : public Object {
 public:
  float x = 0, y = 0;  // top-left corner in window pixels
  int row = 0;         // 0 is the top row: its colour and its points
  bool standing = true;
};

class qv_breakout_Breakout : public qv_app_App {
 public:
  // Every reference field is shaded here: the collector frees whatever no marked object reaches.
  void mark_children() override;

  int OnCreate() override;
  int OnUpdate() override;
  int OnRender() override;

 private:
  void NewGame();
  void BuildWall();
  void PutBallOnPaddle();
  void MovePaddle();
  void MoveBall();
  void HitBrick();
  void LoseBall();
  void SaveBest();
  void DrawWall();
  void DrawStatus();

  gc_ptr<qv_audio_Sound> bounceSound;  // null when a file is missing: that sound stays silent
  gc_ptr<qv_audio_Sound> brickSound;
  gc_ptr<qv_audio_Sound> loseSound;
  Array<qv_breakout_Brick*> bricks;

  float paddleX = 0;  // left edge
  float ballX = 0, ballY = 0;
  float ballDx = 0, ballDy = 0;  // pixels per update
  bool served = false;           // the ball has left the paddle
  bool gameOver = false;
  int score = 0;
  int best = 0;
  int savedBest = 0;
  int ballsLeft = 0;
  int standing = 0;  // bricks still standing
};
