// qv_main_Drovex: construction, the run reset, the play frame and the end-of-run screen.
#include "game/drovex.h"

#include "framework/graphics_context.h"
#include "framework/keys.h"
#include "framework/list.h"
#include "framework/text.h"
#include "runtime/clock_millis.h"
#include "runtime/random.h"

#include <cmath>

namespace {

// The game steers with the arrow keys (framework/keys.h) and retries with R.
constexpr int kKeyRetry = kKeyR;

// The play field is the 640 x 480 window; the game never asks the window for its size.
constexpr float kFieldWidth = 640;
constexpr float kFieldHeight = 480;
constexpr float kCentreX = kFieldWidth / 2;
constexpr float kCentreY = kFieldHeight / 2;

constexpr int kUpdateRate = 60;  // paces the main loop, and with it every per-frame speed

constexpr float kPlayerSize = 8;
constexpr float kPlayerRed = 255;  // magenta, against white blocks on black
constexpr float kPlayerGreen = 0;
constexpr float kPlayerBlue = 255;
constexpr float kPlayerDepth = 1.0f;
constexpr float kPlayerSpeed = 2.0f;  // pixels per frame along each held axis

// Rows: 21 columns 32 pixels apart, 0 to 640 inclusive, each filled with probability one half.
constexpr float kBlockSize = 32;
constexpr int kColumnCount = 21;
constexpr float kColumnSpacing = 32;
constexpr float kFillThreshold = 0.5f;
// A row's depth, its blocks' speed in pixels per frame, is r * 3 + 0.5: in [0.5, 3.5).
constexpr double kDepthRange = 3;
constexpr double kDepthMin = 0.5;
constexpr int32_t kRowInterval = 1000;

// Blocks start each run falling one depth per frame; a reversal negates the step.
constexpr float kFallStep = 1;

// The fall reverses 5 to 15 seconds after the previous reversal or the start of the run.
constexpr double kFlipRangeMillis = 10000;
constexpr double kFlipMinMillis = 5000;

// Blocks stay in play within 16 pixels left and right of the screen (half a block) and 240 above
// and below it, so blocks that fell out of view come back after a reversal.
constexpr float kKeepLeft = -16;
constexpr float kKeepTop = -240;
constexpr float kKeepWidth = 672;
constexpr float kKeepHeight = 960;

// The end-of-run screen: four lines centred on x = 320, tops at these y.
constexpr float kTextCentreX = 320;
constexpr float kTextAlignX = 0.5f;
constexpr float kTextAlignY = 0;
constexpr float kDeathLineY = 100;
constexpr float kLastedLineY = 200;
constexpr float kLengthLineY = 300;
constexpr float kRetryLineY = 400;

constexpr double kMillisPerSecond = 1000;

// The end screen's fixed lines, made once so that drawing them allocates nothing frame by frame.
const String& deathText() {
  static const String text = String::FromWide(u"DEATH");
  return text;
}
const String& lastedText() {
  static const String text = String::FromWide(u"YOU LASTED");
  return text;
}
const String& retryText() {
  static const String text = String::FromWide(u"PRESS R TO RETRY");
  return text;
}

// The run-length line last shown, rebuilt only when the length it shows changes.
struct LengthLine {
  bool made = false;
  int32_t millis = 0;
  String text;
};
LengthLine lengthLine;

const String& lengthText(int32_t runMillis) {
  if (!lengthLine.made || lengthLine.millis != runMillis) {
    lengthLine.text = qv_main_RunLengthText(runMillis);
    lengthLine.millis = runMillis;
    lengthLine.made = true;
  }
  return lengthLine.text;
}

// trunc(r * 10000 + base + 5000), computed in double and truncated toward zero, as a clock reading:
// base counts from 0 to 2^32 - 1 and the sum wraps modulo 2^32 like the clock.
int32_t flipTimeAfter(int32_t base, float r) {
  return WrapMillis(static_cast<double>(r) * kFlipRangeMillis + MillisCount(base) + kFlipMinMillis);
}

// True in the first frame whose clock reading lies past due; compared by difference, so that the
// rows and reversals keep their rhythm when the clock wraps after 2^31 ms.
bool isPast(int32_t now, int32_t due) { return MillisBetween(due, now) > 0; }

}  // namespace

String qv_main_RunLengthText(int32_t runMillis) {
  const float seconds = static_cast<float>(static_cast<double>(runMillis) / kMillisPerSecond);
  return String::FromFloat(seconds) + String::FromWide(u" SECONDS");
}

qv_main_Drovex::qv_main_Drovex() {
  blocks = new qv_list_List();
  player = new qv_main_Block();
  player->Init(kCentreX, kCentreY, kPlayerSize, kPlayerDepth);
  fallVelocity = new qv_main_Vec2D(0, 0);
  rowY = 0.0f;
  runTime = 0;
  // Replaced by the first ResetRun, but the draw advances the generator.
  nextFlipTime = static_cast<int32_t>(static_cast<double>(RandomFraction()) * kFlipRangeMillis +
                                      kFlipMinMillis);
  playerSpeed = kPlayerSpeed;
  nextRowTime = 0;
  dead = 0;
  camera = new qv_main_Vec2D(kCentreX, kCentreY);
  keepArea = new qv_main_zolRect();
  keepArea->Set(kKeepLeft, kKeepTop, kKeepWidth, kKeepHeight);
  rowInterval = kRowInterval;
  suspendedAt = 0;
  collisions = true;
}

int qv_main_Drovex::OnSuspend() {
  suspendedAt = qv_app_ElapsedMillis();
  return 0;
}

// The time spent suspended is no part of the run: the run's start and its row and reversal times
// move on by it, so the run length excludes it and the timers do not all fire at once.
int qv_main_Drovex::OnResume() {
  if (dead != 0) return 0;
  const int32_t away = MillisBetween(suspendedAt, qv_app_ElapsedMillis());
  runTime = AddMillis(runTime, away);
  nextRowTime = AddMillis(nextRowTime, away);
  nextFlipTime = AddMillis(nextFlipTime, away);
  return 0;
}

void qv_main_Drovex::mark_children() {
  gc_shade(blocks);
  gc_shade(player);
  gc_shade(fallVelocity);
  gc_shade(camera);
  gc_shade(keepArea);
}

int qv_main_Drovex::OnCreate() {
  qv_app_SetUpdateRate(kUpdateRate);
  ResetRun();
  return 0;
}

int qv_main_Drovex::OnUpdate() { return 0; }

int qv_main_Drovex::ResetRun() {
  blocks->RemoveAll();
  player->SetColor(kPlayerRed, kPlayerGreen, kPlayerBlue);
  fallVelocity->Set(0, kFallStep);
  rowY = 0.0f;
  runTime = qv_app_ElapsedMillis();
  player->SetPosition(kCentreX, kCentreY);
  const int32_t t = qv_app_ElapsedMillis();
  nextFlipTime = flipTimeAfter(t, RandomFraction());
  nextRowTime = qv_app_ElapsedMillis();
  return 0;
}

int qv_main_Drovex::OnRender() {
  qv_graphics_ClearScreen(0, 0, 0);
  if (dead != 0) {
    DrawEndScreen();
  } else {
    PlayFrame();
  }
  return 0;
}

void qv_main_Drovex::PlayFrame() {
  // Steering: a later key overrides an earlier one on the same axis.
  qv_main_Vec2D* steer = player->velocity;
  steer->Set(0, 0);
  if (qv_input_IsKeyDown(kKeyUp)) steer->y = -playerSpeed;
  if (qv_input_IsKeyDown(kKeyDown)) steer->y = playerSpeed;
  if (qv_input_IsKeyDown(kKeyLeft)) steer->x = -playerSpeed;
  if (qv_input_IsKeyDown(kKeyRight)) steer->x = playerSpeed;
  player->DrawAndMove(camera, steer);

  // Wrap: the edges themselves stay where they are.
  qv_main_Vec2D* at = player->position;
  if (at->x < 0) at->x = kFieldWidth;
  if (at->y < 0) at->y = kFieldHeight;
  if (at->x > kFieldWidth) at->x = 0;
  if (at->y > kFieldHeight) at->y = 0;

  const int32_t now = qv_app_ElapsedMillis();

  // The walk survives removing the value NextValue just returned.
  qv_list_Enumerator* walk = blocks->Enumerate();
  while (walk->HasMore()) {
    qv_main_Block* block = static_cast<qv_main_Block*>(walk->NextValue());
    block->DrawAndMove(camera, fallVelocity);
    qv_main_Vec2D* p = block->position;
    if (!keepArea->Contains(static_cast<int>(p->x), static_cast<int>(p->y))) {
      blocks->RemoveValue(block);
    }
    // A block dropped just now still collides: it was drawn this frame.
    const float reach = player->size * 0.5f + block->size * 0.5f;
    if (collisions && std::fabs(at->x - p->x) < reach && std::fabs(at->y - p->y) < reach &&
        dead == 0) {
      dead = 1;
      runTime = MillisBetween(runTime, now);
    }
  }

  if (isPast(now, nextRowTime)) {
    const float depth = static_cast<float>(static_cast<double>(RandomFraction()) * kDepthRange +
                                           kDepthMin);
    for (int column = 0; column < kColumnCount; ++column) {
      if (RandomFraction() >= kFillThreshold) {
        const float x = static_cast<float>(column) * kColumnSpacing;
        blocks->Append((new qv_main_Block())->Init(x, rowY, kBlockSize, depth));
      }
    }
    nextRowTime = AddMillis(now, rowInterval);
  }

  if (isPast(now, nextFlipTime)) {
    fallVelocity->Set(0, 0 - fallVelocity->y);
    rowY = kFieldHeight - rowY;
    nextFlipTime = flipTimeAfter(now, RandomFraction());
  }
}

void qv_main_Drovex::DrawEndScreen() {
  qv_graphics_DrawText(deathText(), kTextCentreX, kDeathLineY, kTextAlignX, kTextAlignY);
  qv_graphics_DrawText(lastedText(), kTextCentreX, kLastedLineY, kTextAlignX, kTextAlignY);
  qv_graphics_DrawText(lengthText(runTime), kTextCentreX, kLengthLineY, kTextAlignX, kTextAlignY);
  qv_graphics_DrawText(retryText(), kTextCentreX, kRetryLineY, kTextAlignX, kTextAlignY);
  if (qv_input_IsKeyDown(kKeyRetry)) {
    dead = 0;
    ResetRun();
  }
}
