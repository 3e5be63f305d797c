// The breakout game: serving and steering, the ball's bounces off walls, paddle and bricks, lost
// balls, the end of a game, the best score in the state file, and the picture of each frame.
#include "breakout.h"

#include "framework/app_files.h"
#include "framework/app_quit.h"
#include "framework/graphics_context.h"
#include "framework/input.h"
#include "framework/keys.h"
#include "framework/text.h"

#include <cmath>
#include <cstdio>

namespace {

// The field is all of the window below the status line.
constexpr float kWidth = kBreakoutWidth;
constexpr float kHeight = kBreakoutHeight;
constexpr float kFieldTop = 36;  // the status line's 16-pixel text sits above it
constexpr float kStatusY = 12;
constexpr float kStatusMargin = 12;

constexpr int kUpdateRate = 60;  // every speed below is in pixels per update

// The wall: 8 columns of 52 x 16 bricks, 4 pixels apart, centred; 6 rows from y = 60.
constexpr int kColumns = 8;
constexpr int kRows = 6;
constexpr float kBrickWidth = 52;
constexpr float kBrickHeight = 16;
constexpr float kBrickGap = 4;
constexpr float kWallLeft = (kWidth - kColumns * kBrickWidth - (kColumns - 1) * kBrickGap) / 2;
constexpr float kWallTop = 60;
constexpr int kPointsPerRow = 10;  // the bottom row is worth 10, each row above 10 more
struct Rgb {
  float r, g, b;
};
constexpr Rgb kRowColours[kRows] = {{230, 60, 60},  {240, 140, 50}, {230, 210, 60},
                                    {80, 200, 90},  {70, 140, 240}, {160, 90, 220}};

constexpr float kPaddleWidth = 72;
constexpr float kPaddleHeight = 12;
constexpr float kPaddleY = 560;
constexpr float kPaddleSpeed = 6;
constexpr Rgb kPaddleColour = {90, 220, 255};

constexpr float kBallSize = 8;
constexpr float kServeDx = 3;
constexpr float kServeDy = -5;
// Where the ball meets the paddle sets its sideways speed: the paddle's edges send it off at
// this speed, its centre straight up.
constexpr float kMaxDx = 5;

constexpr Rgb kBackground = {12, 12, 28};
constexpr int kBallsPerGame = 3;
constexpr int kBestLimit = 999999999;  // a state text longer than this does not count

// Sound channels: one per kind, so a brick's sound does not cut off a bounce.
constexpr int kBounceChannel = 0;
constexpr int kBrickChannel = 1;
constexpr int kLoseChannel = 2;

String number(const char* label, int value) {
  char text[48];
  std::snprintf(text, sizeof text, "%s %d", label, value);
  return String::FromChars(text);
}

// The best score is the whole state text in decimal; anything else counts as none yet.
int parseBest(const String& text) {
  int value = 0;
  for (int i = 0; i < text.Length(); ++i) {
    char16_t unit = text.UnitAt(i);
    if (unit < u'0' || unit > u'9') return 0;
    const int digit = unit - u'0';
    if (value > (kBestLimit - digit) / 10) return 0;  // checked before the int could overflow
    value = value * 10 + digit;
  }
  return value;
}

bool overlaps(float ax, float ay, float aw, float ah, float bx, float by, float bw, float bh) {
  return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

}  // namespace

void qv_breakout_Breakout::mark_children() {
  gc_shade(bounceSound);
  gc_shade(brickSound);
  gc_shade(loseSound);
  gc_shade(bricks);
}

int qv_breakout_Breakout::OnCreate() {
  qv_app_SetUpdateRate(kUpdateRate);
  bounceSound = qv_audio_LoadSound(String::FromChars("bounce.wav"));
  brickSound = qv_audio_LoadSound(String::FromChars("brick.wav"));
  loseSound = qv_audio_LoadSound(String::FromChars("lose.wav"));
  best = parseBest(qv_app_LoadState());
  savedBest = best;
  NewGame();
  return 0;
}

int qv_breakout_Breakout::OnUpdate() {
  // Hits are counted between updates and cleared after each one: they are read here, never in
  // OnRender.
  if (qv_input_KeyHit(kKeyEscape) > 0) {
    SaveBest();
    qv_app_Quit();
    return 0;
  }
  bool serve = qv_input_KeyHit(kKeySpace) > 0 || qv_input_KeyHit(kMouseLeft) > 0;
  if (gameOver) {
    if (serve) NewGame();
    return 0;
  }
  MovePaddle();
  if (!served) {
    PutBallOnPaddle();
    if (serve) {
      served = true;
      ballDx = kServeDx;
      ballDy = kServeDy;
    }
    return 0;
  }
  MoveBall();
  return 0;
}

int qv_breakout_Breakout::OnRender() {
  qv_graphics_ClearScreen(kBackground.r, kBackground.g, kBackground.b);
  DrawWall();
  qv_graphics_SetColor(kPaddleColour.r, kPaddleColour.g, kPaddleColour.b);
  qv_graphics_DrawRect(paddleX, kPaddleY, kPaddleWidth, kPaddleHeight);
  if (!gameOver) {
    qv_graphics_SetColor(255, 255, 255);
    qv_graphics_DrawRect(ballX, ballY, kBallSize, kBallSize);
  }
  DrawStatus();
  return 0;
}

// -----------------------------------------------------------------------------------------------
// Game state

void qv_breakout_Breakout::NewGame() {
  score = 0;
  ballsLeft = kBallsPerGame;
  gameOver = false;
  paddleX = (kWidth - kPaddleWidth) / 2;
  BuildWall();
  PutBallOnPaddle();
}

void qv_breakout_Breakout::BuildWall() {
  bricks = Array<qv_breakout_Brick*>(kRows * kColumns);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      qv_breakout_Brick* brick = new qv_breakout_Brick;
      brick->x = kWallLeft + column * (kBrickWidth + kBrickGap);
      brick->y = kWallTop + row * (kBrickHeight + kBrickGap);
      brick->row = row;
      bricks.Set(row * kColumns + column, brick);
    }
  }
  standing = kRows * kColumns;
}

void qv_breakout_Breakout::PutBallOnPaddle() {
  served = false;
  ballX = paddleX + (kPaddleWidth - kBallSize) / 2;
  ballY = kPaddleY - kBallSize;
}

void qv_breakout_Breakout::MovePaddle() {
  if (qv_input_IsKeyDown(kKeyLeft) || qv_input_IsKeyDown(kKeyA)) paddleX -= kPaddleSpeed;
  if (qv_input_IsKeyDown(kKeyRight) || qv_input_IsKeyDown(kKeyD)) paddleX += kPaddleSpeed;
  paddleX = std::fmin(std::fmax(paddleX, 0.0f), kWidth - kPaddleWidth);
}

void qv_breakout_Breakout::MoveBall() {
  ballX += ballDx;
  ballY += ballDy;
  bool bounced = false;
  if (ballX < 0) {
    ballX = 0;
    ballDx = std::fabs(ballDx);
    bounced = true;
  } else if (ballX > kWidth - kBallSize) {
    ballX = kWidth - kBallSize;
    ballDx = -std::fabs(ballDx);
    bounced = true;
  }
  if (ballY < kFieldTop) {
    ballY = kFieldTop;
    ballDy = std::fabs(ballDy);
    bounced = true;
  }
  if (ballDy > 0 && overlaps(ballX, ballY, kBallSize, kBallSize, paddleX, kPaddleY, kPaddleWidth,
                             kPaddleHeight)) {
    float offset = (ballX + kBallSize / 2 - (paddleX + kPaddleWidth / 2)) / (kPaddleWidth / 2);
    ballDx = kMaxDx * std::fmin(std::fmax(offset, -1.0f), 1.0f);
    ballDy = -std::fabs(ballDy);
    ballY = kPaddleY - kBallSize;
    bounced = true;
  }
  if (bounced) qv_audio_PlaySound(bounceSound, kBounceChannel, 0);
  HitBrick();
  if (ballY > kHeight) LoseBall();
}

// At most one brick per update. The ball turns back along the axis on which it overlaps the brick
// least: that is the side it came in through.
void qv_breakout_Breakout::HitBrick() {
  for (int i = 0; i < bricks.Length(); ++i) {
    qv_breakout_Brick* brick = bricks.Get(i);
    if (!brick->standing || !overlaps(ballX, ballY, kBallSize, kBallSize, brick->x, brick->y,
                                      kBrickWidth, kBrickHeight)) {
      continue;
    }
    brick->standing = false;
    standing -= 1;
    score += (kRows - brick->row) * kPointsPerRow;
    if (score > best) best = score;
    float overlapX =
        std::fmin(ballX + kBallSize, brick->x + kBrickWidth) - std::fmax(ballX, brick->x);
    float overlapY =
        std::fmin(ballY + kBallSize, brick->y + kBrickHeight) - std::fmax(ballY, brick->y);
    if (overlapX < overlapY) {
      ballDx = -ballDx;
    } else {
      ballDy = -ballDy;
    }
    qv_audio_PlaySound(brickSound, kBrickChannel, 0);
    if (standing == 0) {
      BuildWall();
      PutBallOnPaddle();
    }
    return;
  }
}

void qv_breakout_Breakout::LoseBall() {
  qv_audio_PlaySound(loseSound, kLoseChannel, 0);
  SaveBest();
  ballsLeft -= 1;
  if (ballsLeft == 0) {
    gameOver = true;
    return;
  }
  PutBallOnPaddle();
}

void qv_breakout_Breakout::SaveBest() {
  if (best == savedBest) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", best);
  if (qv_app_SaveState(String::FromChars(text)) == 0) savedBest = best;
}

// -----------------------------------------------------------------------------------------------
// Drawing

void qv_breakout_Breakout::DrawWall() {
  for (int i = 0; i < bricks.Length(); ++i) {
    qv_breakout_Brick* brick = bricks.Get(i);
    if (!brick->standing) continue;
    const Rgb& colour = kRowColours[brick->row];
    qv_graphics_SetColor(colour.r, colour.g, colour.b);
    qv_graphics_DrawRect(brick->x, brick->y, kBrickWidth, kBrickHeight);
  }
}

void qv_breakout_Breakout::DrawStatus() {
  qv_graphics_SetColor(255, 255, 255);
  qv_graphics_DrawText(number("SCORE", score), kStatusMargin, kStatusY, 0, 0);
  qv_graphics_DrawText(number("BALLS", ballsLeft), kWidth / 2, kStatusY, 0.5f, 0);
  qv_graphics_DrawText(number("BEST", best), kWidth - kStatusMargin, kStatusY, 1, 0);
  if (gameOver) {
    qv_graphics_DrawText(String::FromChars("GAME OVER"), kWidth / 2, kHeight / 2, 0.5f, 0.5f);
    qv_graphics_DrawText(String::FromChars("PRESS SPACE TO PLAY AGAIN"), kWidth / 2,
                         kHeight / 2 + 32, 0.5f, 0.5f);
  } else if (!served) {
    qv_graphics_DrawText(String::FromChars("SPACE TO SERVE"), kWidth / 2, kHeight / 2, 0.5f, 0.5f);
  }
}
