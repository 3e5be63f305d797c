// The shards game: turning, thrust and wrap-around, shots, rocks that split, lost ships and waves,
// the best score in the state file, and the picture of each frame.
#include "shards.h"

#include "framework/app_files.h"
#include "framework/app_quit.h"
#include "framework/graphics_context.h"
#include "framework/input.h"
#include "framework/keys.h"
#include "framework/shapes.h"
#include "framework/text.h"
#include "runtime/random.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

constexpr float kWidth = kShardsWidth;
constexpr float kHeight = kShardsHeight;
constexpr int kUpdateRate = 60;  // every speed below is per update

constexpr float kTurn = 0.07f;     // radians per update
constexpr float kThrust = 0.12f;   // pixels per update, per update
constexpr float kDrag = 0.99f;     // the ship's speed kept from one update to the next
constexpr float kMaxSpeed = 6;     // pixels per update
constexpr float kShipRadius = 9;   // what a rock must come within to hit the ship
constexpr int kSafeUpdates = 120;  // two seconds for a new ship to get clear
constexpr int kShipsPerGame = 3;

constexpr float kBulletSpeed = 8;
constexpr int kBulletLife = 50;  // updates: about two thirds of the field's width
constexpr int kMaxBullets = 5;   // on the field at once

constexpr int kFirstWaveRocks = 4;  // each wave brings one more
constexpr int kMaxWaveRocks = 11;
constexpr float kRockRadius[] = {0, 12, 24, 44};  // by size
constexpr int kRockPoints[] = {0, 100, 50, 20};   // by size: the small ones are hard to hit
constexpr float kRockSpeed = 1.6f;  // the largest rocks' top speed; smaller ones go faster
constexpr int kRockCorners = 11;
constexpr float kSpawnClearance = 120;  // a wave's rocks start at least this far from the ship

constexpr int kBestLimit = 999999999;  // a state text longer than this does not count
constexpr float kStatusMargin = 12;
constexpr int kFontPixels = 22;
constexpr int kTitleFontPixels = 56;

constexpr float kTwoPi = 6.28318530718f;

float between(float low, float high) {
  return low + (high - low) * RandomFraction();
}

// Wraps a coordinate into 0 .. size, so that what leaves the field at one edge enters at the other.
float wrap(float value, float size) {
  if (value < 0)
    return value + size;
  if (value >= size)
    return value - size;
  return value;
}

// The distance on the wrapped field: the shorter way round on each axis.
float wrappedDistance(float ax, float ay, float bx, float by) {
  float dx = std::fabs(ax - bx);
  float dy = std::fabs(ay - by);
  dx = std::fmin(dx, kWidth - dx);
  dy = std::fmin(dy, kHeight - dy);
  return std::sqrt(dx * dx + dy * dy);
}

Array<float> corners(std::initializer_list<float> values) {
  Array<float> array(static_cast<int>(values.size()));
  int i = 0;
  for (float value : values)
    array.Set(i++, value);
  return array;
}

// The best score is the whole state text in decimal; anything else counts as none yet.
int parseBest(const String& text) {
  int value = 0;
  for (int i = 0; i < text.Length(); ++i) {
    char16_t unit = text.UnitAt(i);
    if (unit < u'0' || unit > u'9')
      return 0;
    const int digit = unit - u'0';
    if (value > (kBestLimit - digit) / 10)
      return 0;  // checked before the int could overflow
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

// -----------------------------------------------------------------------------------------------
// Rocks

qv_shards_Rock::qv_shards_Rock(float x, float y, int size)
    : x(x), y(y), size(size), outline(2 * kRockCorners) {
  const float direction = between(0, kTwoPi);
  const float speed = between(0.3f, 1) * kRockSpeed * (4 - size) * 0.6f;
  dx = std::cos(direction) * speed;
  dy = std::sin(direction) * speed;
  spin = between(-0.03f, 0.03f);
  // A jagged ring: each corner at its own distance from the centre.
  for (int i = 0; i < kRockCorners; ++i) {
    const float along = kTwoPi * i / kRockCorners;
    const float reach = Radius() * between(0.7f, 1.05f);
    outline.Set(2 * i, std::cos(along) * reach);
    outline.Set(2 * i + 1, std::sin(along) * reach);
  }
}

void qv_shards_Rock::mark_children() {
  gc_shade(outline);
}

float qv_shards_Rock::Radius() const {
  return kRockRadius[size];
}

// -----------------------------------------------------------------------------------------------
// Events

void qv_shards_Shards::mark_children() {
  gc_shade(rocks);
  gc_shade(bullets);
  gc_shade(font);
  gc_shade(titleFont);
  gc_shade(shipOutline);
  gc_shade(flameOutline);
}

int qv_shards_Shards::OnCreate() {
  qv_app_SetUpdateRate(kUpdateRate);
  font = qv_graphics_LoadFont(String::FromChars("DejaVuSans.ttf"), kFontPixels);
  titleFont = qv_graphics_LoadFont(String::FromChars("DejaVuSans.ttf"), kTitleFontPixels);
  best = parseBest(qv_app_LoadState());
  savedBest = best;
  NewGame();
  return 0;
}

int qv_shards_Shards::OnUpdate() {
  // Hits are counted between updates and cleared after each one: they are read here.
  if (qv_input_KeyHit(kKeyEscape) > 0) {
    SaveBest();
    qv_app_Quit();
    return 0;
  }
  qv_shards_Controls controls;
  controls.left = qv_input_IsKeyDown(kKeyLeft) || qv_input_IsKeyDown(kKeyA);
  controls.right = qv_input_IsKeyDown(kKeyRight) || qv_input_IsKeyDown(kKeyD);
  controls.thrust = qv_input_IsKeyDown(kKeyUp) || qv_input_IsKeyDown(kKeyW);
  controls.fire = qv_input_KeyHit(kKeySpace) > 0;
  Step(controls);
  return 0;
}

int qv_shards_Shards::OnRender() {
  blink += 1;
  qv_graphics_ClearScreen(6, 8, 20);
  DrawRocks();
  qv_graphics_SetColor(255, 230, 120);
  for (int i = 0; i < bullets->Count(); ++i) {
    qv_shards_Bullet* bullet = bullets->Get(i);
    qv_graphics_DrawCircle(bullet->x, bullet->y, 2);
  }
  if (!gameOver)
    DrawShip();
  DrawStatus();
  return 0;
}

// -----------------------------------------------------------------------------------------------
// The rules

void qv_shards_Shards::NewGame() {
  if (rocks == nullptr) {
    rocks = new qv_list_ArrayList<qv_shards_Rock>;
    bullets = new qv_list_ArrayList<qv_shards_Bullet>(kMaxBullets);
  }
  if (shipOutline.Length() == 0) {
    // The ship points up (along -y) in its own space; the flame trails from its tail.
    shipOutline = corners({0, -13, 9, 10, 0, 5, -9, 10});
    flameOutline = corners({-4, 8, 0, 17, 4, 8});
  }
  score = 0;
  ships = kShipsPerGame;
  wave = 0;
  gameOver = false;
  bullets->Clear();
  NewShip();
  NewWave();
}

void qv_shards_Shards::NewWave() {
  wave += 1;
  rocks->Clear();
  const int count = std::min(kFirstWaveRocks + wave - 1, kMaxWaveRocks);
  for (int i = 0; i < count; ++i) {
    float x, y;
    do {  // anywhere but on top of the ship
      x = between(0, kWidth);
      y = between(0, kHeight);
    } while (wrappedDistance(x, y, shipX, shipY) < kSpawnClearance);
    rocks->Append(new qv_shards_Rock(x, y, 3));
  }
}

void qv_shards_Shards::NewShip() {
  shipX = kWidth / 2;
  shipY = kHeight / 2;
  shipDx = shipDy = 0;
  heading = 0;
  safeUpdates = kSafeUpdates;
}

void qv_shards_Shards::Step(const qv_shards_Controls& controls) {
  if (gameOver) {
    MoveRocks();
    if (controls.fire)
      NewGame();
    return;
  }
  MoveShip(controls);
  if (controls.fire)
    Fire();
  MoveBullets();
  MoveRocks();
  ShootRocks();
  HitShip();
  if (rocks->Count() == 0)
    NewWave();
}

void qv_shards_Shards::MoveShip(const qv_shards_Controls& controls) {
  if (controls.left)
    heading -= kTurn;
  if (controls.right)
    heading += kTurn;
  thrusting = controls.thrust;
  if (thrusting) {
    shipDx += std::sin(heading) * kThrust;
    shipDy -= std::cos(heading) * kThrust;
  }
  shipDx *= kDrag;
  shipDy *= kDrag;
  const float speed = std::sqrt(shipDx * shipDx + shipDy * shipDy);
  if (speed > kMaxSpeed) {
    shipDx *= kMaxSpeed / speed;
    shipDy *= kMaxSpeed / speed;
  }
  shipX = wrap(shipX + shipDx, kWidth);
  shipY = wrap(shipY + shipDy, kHeight);
  if (safeUpdates > 0)
    safeUpdates -= 1;
}

void qv_shards_Shards::Fire() {
  if (bullets->Count() >= kMaxBullets)
    return;
  qv_shards_Bullet* bullet = new qv_shards_Bullet;
  const float noseX = std::sin(heading), noseY = -std::cos(heading);
  bullet->x = shipX + noseX * 13;
  bullet->y = shipY + noseY * 13;
  bullet->dx = shipDx + noseX * kBulletSpeed;
  bullet->dy = shipDy + noseY * kBulletSpeed;
  bullet->life = kBulletLife;
  bullets->Append(bullet);
}

void qv_shards_Shards::MoveBullets() {
  for (int i = bullets->Count() - 1; i >= 0; --i) {  // backwards: a spent bullet is removed
    qv_shards_Bullet* bullet = bullets->Get(i);
    bullet->x = wrap(bullet->x + bullet->dx, kWidth);
    bullet->y = wrap(bullet->y + bullet->dy, kHeight);
    bullet->life -= 1;
    if (bullet->life <= 0)
      bullets->RemoveAt(i);
  }
}

void qv_shards_Shards::MoveRocks() {
  for (int i = 0; i < rocks->Count(); ++i) {
    qv_shards_Rock* rock = rocks->Get(i);
    rock->x = wrap(rock->x + rock->dx, kWidth);
    rock->y = wrap(rock->y + rock->dy, kHeight);
    rock->angle += rock->spin;
  }
}

// Each bullet hits at most one rock. A hit rock gives way to two of the next size down, appended
// at the end of the list, where this backward walk over the rocks has already been.
void qv_shards_Shards::ShootRocks() {
  for (int b = bullets->Count() - 1; b >= 0; --b) {
    qv_shards_Bullet* bullet = bullets->Get(b);
    for (int r = rocks->Count() - 1; r >= 0; --r) {
      qv_shards_Rock* rock = rocks->Get(r);
      if (wrappedDistance(bullet->x, bullet->y, rock->x, rock->y) > rock->Radius())
        continue;
      score += kRockPoints[rock->size];
      if (score > best)
        best = score;
      rocks->RemoveAt(r);
      if (rock->size > 1) {
        rocks->Append(new qv_shards_Rock(rock->x, rock->y, rock->size - 1));
        rocks->Append(new qv_shards_Rock(rock->x, rock->y, rock->size - 1));
      }
      bullets->RemoveAt(b);
      break;
    }
  }
}

void qv_shards_Shards::HitShip() {
  if (safeUpdates > 0)
    return;
  for (int i = 0; i < rocks->Count(); ++i) {
    qv_shards_Rock* rock = rocks->Get(i);
    if (wrappedDistance(shipX, shipY, rock->x, rock->y) > rock->Radius() + kShipRadius)
      continue;
    ships -= 1;
    SaveBest();
    if (ships == 0) {
      gameOver = true;
      bullets->Clear();
      return;
    }
    NewShip();
    return;
  }
}

void qv_shards_Shards::SaveBest() {
  if (best == savedBest)
    return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", best);
  if (qv_app_SaveState(String::FromChars(text)) == 0)
    savedBest = best;
}

// -----------------------------------------------------------------------------------------------
// Drawing

void qv_shards_Shards::DrawShip() {
  // A new ship blinks while it cannot be hit.
  if (safeUpdates > 0 && (blink / 6) % 2 == 1)
    return;
  qv_graphics_PushMatrix();
  qv_graphics_Translate(shipX, shipY);
  qv_graphics_Rotate(heading);
  if (thrusting && blink % 4 < 2) {
    qv_graphics_SetColor(255, 140, 40);
    qv_graphics_DrawPoly(flameOutline);
  }
  qv_graphics_SetColor(120, 230, 255);
  qv_graphics_DrawPolyOutline(shipOutline);
  qv_graphics_PopMatrix();
}

void qv_shards_Shards::DrawRocks() {
  qv_graphics_SetColor(220, 220, 230);
  for (int i = 0; i < rocks->Count(); ++i) {
    qv_shards_Rock* rock = rocks->Get(i);
    qv_graphics_PushMatrix();
    qv_graphics_Translate(rock->x, rock->y);
    qv_graphics_Rotate(rock->angle);
    qv_graphics_DrawPolyOutline(rock->outline);
    qv_graphics_PopMatrix();
  }
}

// One line of text in font, or in the default bitmap font when the font file was missing.
void qv_shards_Shards::DrawLabel(const char* text, float x, float y, float xalign,
                                 qv_graphics_Font* labelFont) {
  if (labelFont != nullptr) {
    qv_graphics_DrawFontText(labelFont, String::FromChars(text), x, y, xalign, 0);
  } else {
    qv_graphics_DrawText(String::FromChars(text), x, y, xalign, 0);
  }
}

void qv_shards_Shards::DrawStatus() {
  char text[48];
  qv_graphics_SetColor(255, 255, 255);
  std::snprintf(text, sizeof text, "%d", score);
  DrawLabel(text, kStatusMargin, kStatusMargin, 0, font);
  std::snprintf(text, sizeof text, "BEST %d", best);
  DrawLabel(text, kWidth - kStatusMargin, kStatusMargin, 1, font);
  // The ships left, as small ships under the score.
  for (int i = 0; i < ships; ++i) {
    qv_graphics_PushMatrix();
    qv_graphics_Translate(kStatusMargin + 9 + i * 20, 56);
    qv_graphics_DrawPolyOutline(shipOutline);
    qv_graphics_PopMatrix();
  }
  if (gameOver) {
    qv_graphics_SetColor(255, 120, 90);
    DrawLabel("GAME OVER", kWidth / 2, kHeight / 2 - 60, 0.5f, titleFont);
    qv_graphics_SetColor(255, 255, 255);
    DrawLabel("Press Space to play again", kWidth / 2, kHeight / 2 + 16, 0.5f, font);
  }
}
