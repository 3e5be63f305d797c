// qv_shards_Shards: a ship drawn with lines turns, thrusts and fires at drifting rocks, which split
// in two when shot until the smallest break up; the field wraps around at its edges. Three ships a
// game, a new wave when the field is clear, the best score kept in the state file between runs.
// Everything is drawn with shapes and a TrueType font; nothing is an image.
//
// The rules run in Step, one update at a time, from the controls of that update, so that tests
// play the game without a window or keys.
#pragma once

#include "framework/app.h"
#include "framework/array_list.h"
#include "framework/font.h"
#include "runtime/array.h"
#include "runtime/object.h"

// The window's client size in pixels, stated once: main.cpp opens the window at it and the game's
// field wraps around at its edges.
constexpr int kShardsWidth = 640;
constexpr int kShardsHeight = 480;

// The controls read for one update.
struct qv_shards_Controls {
  bool left = false;
  bool right = false;
  bool thrust = false;
  bool fire = false;  // a press, not a hold: one shot each
};

// A rock: size 3 is the largest; a shot splits it into two of the next size down, and a rock of
// size 1 breaks up. Its outline is made once, when the rock is made.
class qv_shards_Rock : public Object {
 public:
  qv_shards_Rock(float x, float y, int size);
  void mark_children() override;

  float Radius() const;

  float x, y;    // centre, window pixels
  float dx, dy;  // pixels per update
  float angle = 0, spin;
  int size;
  Array<float> outline;  // x, y pairs around the centre, in the rock's own space
};

class qv_shards_Bullet : public Object {
 public:
  float x = 0, y = 0, dx = 0, dy = 0;
  int life = 0;  // updates left before it fades
};

class qv_shards_Shards : public qv_app_App {
 public:
  // Every reference field is shaded here: the collector frees whatever no marked object reaches.
  void mark_children() override;

  int OnCreate() override;
  int OnUpdate() override;
  int OnRender() override;

  // The rules.
  void NewGame();
  void Step(const qv_shards_Controls& controls);

  float shipX = 0, shipY = 0;
  float shipDx = 0, shipDy = 0;
  float heading = 0;  // radians; 0 points up, positive turns clockwise
  bool thrusting = false;
  int safeUpdates = 0;  // a new ship cannot be hit while this counts down
  int ships = 0;
  int wave = 0;
  int score = 0;
  int best = 0;
  bool gameOver = false;
  gc_ptr<qv_list_ArrayList<qv_shards_Rock>> rocks;
  gc_ptr<qv_list_ArrayList<qv_shards_Bullet>> bullets;

 private:
  void NewWave();
  void NewShip();
  void MoveShip(const qv_shards_Controls& controls);
  void Fire();
  void MoveRocks();
  void MoveBullets();
  void ShootRocks();
  void HitShip();
  void SaveBest();
  void DrawShip();
  void DrawRocks();
  void DrawStatus();
  void DrawLabel(const char* text, float x, float y, float xalign, qv_graphics_Font* font);

  gc_ptr<qv_graphics_Font> font;       // null when the font file is missing: the bitmap font
  gc_ptr<qv_graphics_Font> titleFont;  // draws instead
  Array<float> shipOutline;
  Array<float> flameOutline;
  int savedBest = 0;
  int blink = 0;
};
