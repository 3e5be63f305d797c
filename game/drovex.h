// qv_main_Drovex: the game, the program's one application object. Every frame of play happens in
// OnRender: steering and wrapping the player, moving, dropping and colliding the blocks, spawning
// rows, reversing the fall, and the end-of-run screen.
//
// Use (AppMain does this):
//   (new qv_main_Drovex)->CreateAppDevice();
//
// Every speed is in pixels per rendered frame; only the row interval, the reversal times and the
// run's length follow the clock (qv_app_ElapsedMillis), less the time spent suspended. Clock
// readings wrap modulo 2^32 and are compared by their difference. All random decisions come from
// RandomFraction, in a fixed order: one at construction, one per ResetRun, 22 per row (the depth,
// then one per column from left to right), one per reversal.
#pragma once

#include "framework/app.h"
#include "game/block.h"
#include "game/vec2d.h"
#include "game/zol_rect.h"
#include "runtime/string.h"

#include <cstdint>

class qv_list_List;

class qv_main_Drovex : public qv_app_App {
 public:
  // Sets the fields in their fixed order, drawing one random number for nextFlipTime.
  qv_main_Drovex();
  void mark_children() override;

  // Sets the update rate to 60, then starts the first run.
  int OnCreate() override;
  int OnUpdate() override;
  // Note the clock when the window loses its activation; OnResume moves the run's start and its
  // row and reversal times on by the time spent away.
  int OnSuspend() override;
  int OnResume() override;
  // One frame of play, or one frame of the end-of-run screen.
  int OnRender() override;

  // Starts a new run: empties the play field, puts the player back at the centre, restarts the
  // clocks and draws the time of the first reversal. Leaves dead alone.
  virtual int ResetRun();

  gc_ptr<qv_list_List> blocks;    // blocks in play, in spawn order; holds qv_main_Block objects
  gc_ptr<qv_main_Block> player;
  gc_ptr<qv_main_Vec2D> fallVelocity;  // every block's step before its depth scales it
  float rowY;                     // where new rows appear: 0 (top edge) or 480 (bottom edge)
  int32_t runTime;                // while playing: the clock at the start; once dead: the length
  int32_t nextFlipTime;           // the fall reverses in the first frame whose clock is past this
  int32_t nextRowTime;            // a row spawns in the first frame whose clock is past this
  int32_t dead;                   // 1 from the end of a run until the player restarts
  float playerSpeed;
  gc_ptr<qv_main_Vec2D> camera;   // always (320, 240): world and screen coordinates coincide
  gc_ptr<qv_main_zolRect> keepArea;  // a block whose position leaves it is dropped from play
  int32_t rowInterval;
  int32_t suspendedAt;            // the clock at the last OnSuspend
  // Whether a block on the player ends the run: always in the game; the measurement program
  // turns it off so that a run nobody plays never ends and the blocks keep coming.
  bool collisions;

 private:
  void PlayFrame();
  void DrawEndScreen();
};

// The run's length as the end-of-run screen shows it: the float runMillis / 1000 (divided in double,
// then rounded to float) in FromFloat's form, followed by " SECONDS".
String qv_main_RunLengthText(int32_t runMillis);
