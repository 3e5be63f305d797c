// The shards game's rules, one update at a time through Step, with the app device made on the
// scripted platform and the recording OpenGL: turning, thrust and wrap-around, shots splitting
// rocks, a new wave, lost ships and the end of a game; and the game's lists kept by the collector
// through full cycles.
#include "examples/shards/shards.h"

#include "framework/app.h"
#include "framework/framework_roots.h"
#include "host/program_entry.h"
#include "runtime/collector.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const qv_shards_Controls kIdle;

qv_shards_Controls fire() {
  qv_shards_Controls controls;
  controls.fire = true;
  return controls;
}

class Shards : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Enter());
    InitFrameworkGlobals();
    game_ = new qv_shards_Shards;
    game_->CreateAppDevice();
    game_->NewGame();
  }

  void TearDown() override {
    hostApp = nullptr;
    hostRunLoop = nullptr;
    InitFrameworkGlobals();
  }

  // Leaves one rock of size at (x, y), at rest, and nothing else on the field.
  qv_shards_Rock* OnlyRock(float x, float y, int size) {
    game_->rocks->Clear();
    qv_shards_Rock* rock = new qv_shards_Rock(x, y, size);
    rock->dx = rock->dy = 0;
    game_->rocks->Append(rock);
    return rock;
  }

  // Finishes the collector's cycle in progress and one more, so that whatever was unreachable when
  // this was called has been freed.
  static void CollectFully() {
    for (int i = 0; i < 100000; ++i)
      gc_collect_step();
  }

  TemporaryFolder folder_{"shards"};
  ScriptedPlatform platform_;
  RecordingGl gl_;
  qv_shards_Shards* game_ = nullptr;
};

TEST_F(Shards, ANewGameStartsTheShipAtTheCentreAmongFourLargeRocks) {
  EXPECT_EQ(game_->shipX, kShardsWidth / 2);
  EXPECT_EQ(game_->shipY, kShardsHeight / 2);
  EXPECT_EQ(game_->ships, 3);
  EXPECT_EQ(game_->wave, 1);
  ASSERT_EQ(game_->rocks->Count(), 4);
  for (int i = 0; i < game_->rocks->Count(); ++i) {
    const qv_shards_Rock* rock = game_->rocks->Get(i);
    EXPECT_EQ(rock->size, 3);
    EXPECT_GE(std::hypot(rock->x - game_->shipX, rock->y - game_->shipY), 120) << "rock " << i;
  }
}

TEST_F(Shards, TheShipTurnsThrustsAlongItsHeadingAndWrapsAround) {
  game_->safeUpdates = 1000;
  OnlyRock(20, 20, 1);  // far from the ship's path, and the field never empties

  qv_shards_Controls turn;
  turn.right = true;
  for (int i = 0; i < 10; ++i)
    game_->Step(turn);
  EXPECT_NEAR(game_->heading, 0.7f, 1e-5f) << "right turns clockwise";

  // Pointing straight right (heading pi / 2), thrust moves the ship along +x only.
  game_->heading = 1.57079632679f;
  qv_shards_Controls thrust;
  thrust.thrust = true;
  const float startY = game_->shipY;
  for (int i = 0; i < 30; ++i)
    game_->Step(thrust);
  EXPECT_GT(game_->shipDx, 2);
  EXPECT_NEAR(game_->shipDy, 0, 1e-4f);
  EXPECT_NEAR(game_->shipY, startY, 1e-3f);

  // Leaving the field at the right edge enters it at the left.
  game_->shipX = kShardsWidth - 1;
  game_->shipDx = 4;
  game_->Step(kIdle);
  EXPECT_LT(game_->shipX, 10);
  game_->shipY = 1;
  game_->shipDx = 0;
  game_->shipDy = -4;
  game_->Step(kIdle);
  EXPECT_GT(game_->shipY, kShardsHeight - 10);
}

TEST_F(Shards, AShotSplitsARockUntilTheSmallestBreaksUp) {
  struct Case {
    const char* name;
    int size;
    int rocksAfter;  // on the field after the hit
    int points;
  };
  static const Case kCases[] = {
      {"a large rock gives two middle ones", 3, 2, 20},
      {"a middle rock gives two small ones", 2, 2, 50},
      {"a small rock breaks up", 1, 0, 100},
  };
  for (const Case& c : kCases) {
    game_->NewGame();
    game_->safeUpdates = 1000;  // the rock sits right above the ship
    // A rock straight above the ship's nose, within a few updates of a shot.
    OnlyRock(game_->shipX, game_->shipY - 60, c.size);
    game_->rocks->Append(new qv_shards_Rock(5, 5, 1));  // far away: the field is never empty
    game_->rocks->Get(1)->dx = game_->rocks->Get(1)->dy = 0;
    game_->Step(fire());
    for (int i = 0; i < 10; ++i)
      game_->Step(kIdle);
    EXPECT_EQ(game_->rocks->Count(), c.rocksAfter + 1) << c.name;
    EXPECT_EQ(game_->score, c.points) << c.name;
    EXPECT_EQ(game_->bullets->Count(), 0) << c.name << ": the bullet is spent on the rock";
    for (int i = 1; i < game_->rocks->Count(); ++i) {
      EXPECT_EQ(game_->rocks->Get(i)->size, c.size - 1) << c.name;
    }
  }
}

TEST_F(Shards, ClearingTheFieldStartsAWaveWithOneMoreRock) {
  game_->safeUpdates = 1000;
  OnlyRock(game_->shipX, game_->shipY - 60, 1);
  game_->Step(fire());
  for (int i = 0; i < 10 && game_->wave == 1; ++i)
    game_->Step(kIdle);
  EXPECT_EQ(game_->wave, 2);
  EXPECT_EQ(game_->rocks->Count(), 5);
}

TEST_F(Shards, BulletsAreFewAndFade) {
  OnlyRock(5, 5, 1);
  for (int i = 0; i < 8; ++i)
    game_->Step(fire());
  EXPECT_EQ(game_->bullets->Count(), 5) << "five on the field at once";
  for (int i = 0; i < 60; ++i)
    game_->Step(kIdle);
  EXPECT_EQ(game_->bullets->Count(), 0) << "each fades after its life";
}

TEST_F(Shards, ARockOnTheShipCostsAShipAndTheLastEndsTheGame) {
  game_->safeUpdates = 0;
  OnlyRock(game_->shipX, game_->shipY, 3);
  game_->Step(kIdle);
  EXPECT_EQ(game_->ships, 2);
  EXPECT_GT(game_->safeUpdates, 0) << "a new ship is safe for a while";
  game_->Step(kIdle);
  EXPECT_EQ(game_->ships, 2) << "no second loss while the new ship is safe";

  game_->safeUpdates = 0;
  game_->Step(kIdle);
  game_->safeUpdates = 0;
  game_->Step(kIdle);
  EXPECT_EQ(game_->ships, 0);
  EXPECT_TRUE(game_->gameOver);

  game_->Step(fire());
  EXPECT_FALSE(game_->gameOver) << "fire starts a new game";
  EXPECT_EQ(game_->ships, 3);
  EXPECT_EQ(game_->score, 0);
}

// The lists shade their elements: the rocks and bullets on the field live through full collection
// cycles, and nothing else needs shading by the game.
TEST_F(Shards, TheFieldLivesThroughCollectionCycles) {
  game_->safeUpdates = 1000;
  for (int i = 0; i < 3; ++i)
    game_->Step(fire());
  const int rocks = game_->rocks->Count();
  CollectFully();
  ASSERT_EQ(game_->rocks->Count(), rocks);
  for (int i = 0; i < rocks; ++i)
    EXPECT_EQ(game_->rocks->Get(i)->outline.Length(), 22);
  EXPECT_EQ(game_->bullets->Count(), 3);
  for (int i = 0; i < 20; ++i) {
    game_->Step(kIdle);
    CollectFully();
  }
  EXPECT_GT(game_->rocks->Count(), 0);
}

}  // namespace
