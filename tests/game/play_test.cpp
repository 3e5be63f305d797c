// The game played through the real framework: the app device, the drawing context and the real
// graphics device, with the window system replaced by the scripted platform (clock and keys) and
// OpenGL by the recording fake, which shows what each frame drew.
#include "framework/app_device.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/list.h"
#include "game/block.h"
#include "game/drovex.h"
#include "game/vec2d.h"
#include "host/app.h"
#include "host/gl_api.h"
#include "host/program_entry.h"
#include "runtime/random.h"
#include "tests/game/frame_log.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Host key numbers and actions, as the platform delivers them to the input device.
constexpr int kRelease = kInputRelease;
constexpr int kPress = kInputPress;
constexpr int kHostKeyR = 82;
constexpr int kHostKeyRight = 39;
constexpr int kHostKeyLeft = 37;
constexpr int kHostKeyDown = 40;
constexpr int kHostKeyUp = 38;
constexpr int kNoKey = -1;

// The generator's first three results after the start-up reset, and the seeds after them.
constexpr double kFirstDraw = 11984094.0 / 16777216;
constexpr double kSecondDraw = 3473103.0 / 16777216;
constexpr double kThirdDraw = 12575225.0 / 16777216;
constexpr uint32_t kSeedAfterFirstDraw = 3067928073u;
constexpr uint32_t kSeedAfterSecondDraw = 889114580u;

// The default font: 960 x 16 pixels, 96 cells of 10 pixels, glyphs 8 wide after the padding.
constexpr float kGlyphWidth = 8;
constexpr float kGlyphHeight = 16;
constexpr int kFontCellWidth = 10;

// A clock value whose millisecond count is ms; the margin keeps the truncation off a boundary.
double secondsAt(int ms) { return ms / 1000.0 + 0.0002; }

// The random fraction that the next count draws would end with, without using them up.
float drawAhead(int count) {
  const uint32_t saved = randomSeed;
  float r = 0;
  for (int i = 0; i < count; ++i) r = RandomFraction();
  randomSeed = saved;
  return r;
}

// The seed after count more draws, without using them up.
uint32_t seedAhead(int count) {
  const uint32_t saved = randomSeed;
  for (int i = 0; i < count; ++i) RandomFraction();
  const uint32_t after = randomSeed;
  randomSeed = saved;
  return after;
}

// Checks that quad covers the size x size square centred on (x, y).
void expectSquare(const DrawnQuad& quad, float x, float y, float size, const std::string& what) {
  const float left = x - size * 0.5f;
  const float top = y - size * 0.5f;
  EXPECT_FLOAT_EQ(quad.left, left) << what;
  EXPECT_FLOAT_EQ(quad.top, top) << what;
  EXPECT_FLOAT_EQ(quad.right, left + size) << what;
  EXPECT_FLOAT_EQ(quad.bottom, top + size) << what;
}

// The text a run of glyph quads shows, read back from their texture coordinates: a glyph's
// source rectangle starts one pixel into its cell and is 8 pixels wide.
std::string glyphText(const std::vector<DrawnQuad>& glyphs, size_t first, size_t count) {
  std::string text;
  for (size_t i = first; i < first + count && i < glyphs.size(); ++i) {
    const float uPerPixel = (glyphs[i].uRight - glyphs[i].uLeft) / kGlyphWidth;
    const float sourceX = glyphs[i].uLeft / uPerPixel;
    const int cell = static_cast<int>(std::lround((sourceX - 1) / kFontCellWidth));
    text.push_back(static_cast<char>(32 + cell));
  }
  return text;
}

// A working directory with a data/ folder holding the default font, as the program has beside it.
class GameWorkDir : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    ASSERT_TRUE(folder_.Enter());
    fs::create_directory("data");
    fs::copy_file(fs::path(HURLBANE_SOURCE_DIR) / "data" / "vexo_font.png", "data/vexo_font.png");
  }
  void TearDown() override {
    EXPECT_TRUE(folder_.Remove());
    InitFrameworkGlobals();
  }

  // What program entry and AppMain do before the main loop.
  static qv_main_Drovex* StartProgram() {
    InitFrameworkGlobals();
    MarkFrameworkGlobals();
    qv_main_Drovex* game = new qv_main_Drovex();
    game->CreateAppDevice();
    return game;
  }

 private:
  TemporaryFolder folder_{"play"};
};

// One game, created as at launch, with frames run one by one at chosen clock values.
class GamePlay : public GameWorkDir {
 protected:
  void SetUp() override {
    GameWorkDir::SetUp();
    game = StartProgram();
    platform.InstallCallbacks();
  }

  void Create(int ms) {
    platform.now = secondsAt(ms);
    hostApp->PerformCreate();
  }

  // Starts a run at ms, as R does, without drawing a frame.
  void Reset(int ms) {
    platform.now = secondsAt(ms);
    game->dead = 0;
    game->ResetRun();
  }

  // One pass of the main loop at ms: window events, an update, a render. Returns what it drew.
  FrameLog Frame(int ms) {
    platform.now = secondsAt(ms);
    platform.PollEvents();
    hostApp->PerformUpdate();
    gl.ClearLog();
    hostApp->PerformRender();
    return ReadFrame(gl);
  }

  void Press(int key) { platform.QueueKey(platform.now, key, kPress); }
  void Release(int key) { platform.QueueKey(platform.now, key, kRelease); }

  qv_main_Block* AddBlock(float x, float y, float depth) {
    qv_main_Block* block = (new qv_main_Block())->Init(x, y, 32, depth);
    game->blocks->Append(block);
    return block;
  }

  std::vector<qv_main_Block*> Blocks() {
    std::vector<qv_main_Block*> result;
    qv_list_Enumerator* walk = game->blocks->Enumerate();
    while (walk->HasMore()) result.push_back(static_cast<qv_main_Block*>(walk->NextValue()));
    return result;
  }

  bool InPlay(qv_main_Block* block) {
    for (qv_main_Block* b : Blocks()) {
      if (b == block) return true;
    }
    return false;
  }

  ScriptedPlatform platform;
  RecordingGl gl;
  qv_main_Drovex* game = nullptr;
};

// -----------------------------------------------------------------------------------------------
// Construction, creation and the run reset

TEST_F(GamePlay, ConstructionSetsTheFieldsAndDrawsOnce) {
  EXPECT_EQ(randomSeed, kSeedAfterFirstDraw) << "one draw at construction";
  EXPECT_EQ(game->nextFlipTime, static_cast<int32_t>(kFirstDraw * 10000 + 5000));
  EXPECT_TRUE(Blocks().empty());
  ASSERT_NE(game->player.get(), nullptr);
  EXPECT_EQ(game->player->position->x, 320);
  EXPECT_EQ(game->player->position->y, 240);
  EXPECT_EQ(game->player->size, 8);
  EXPECT_EQ(game->player->depth, 1.0f);
  EXPECT_EQ(game->fallVelocity->x, 0);
  EXPECT_EQ(game->fallVelocity->y, 0);
  EXPECT_EQ(game->rowY, 0);
  EXPECT_EQ(game->runTime, 0);
  EXPECT_EQ(game->nextRowTime, 0);
  EXPECT_EQ(game->dead, 0);
  EXPECT_EQ(game->playerSpeed, 2.0f);
  EXPECT_EQ(game->camera->x, 320);
  EXPECT_EQ(game->camera->y, 240);
  EXPECT_EQ(game->keepArea->x, -16);
  EXPECT_EQ(game->keepArea->y, -240);
  EXPECT_EQ(game->keepArea->right, 656);
  EXPECT_EQ(game->keepArea->bottom, 720);
  EXPECT_EQ(game->rowInterval, 1000);
  EXPECT_EQ(appDevice->app.get(), game) << "the app device holds the game";
}

TEST_F(GamePlay, CreateSetsTheRateAndStartsTheFirstRun) {
  Create(1000);
  EXPECT_EQ(hostApp->updateRate, 60);
  EXPECT_EQ(randomSeed, kSeedAfterSecondDraw) << "one draw per ResetRun";
  EXPECT_EQ(game->runTime, 1000);
  EXPECT_EQ(game->nextRowTime, 1000);
  EXPECT_EQ(game->nextFlipTime, static_cast<int32_t>(kSecondDraw * 10000 + 1000 + 5000));
  EXPECT_EQ(game->nextFlipTime, 1000 + 7070) << "the first reversal of the launch";
  EXPECT_EQ(game->fallVelocity->x, 0);
  EXPECT_EQ(game->fallVelocity->y, 1);
  EXPECT_EQ(game->rowY, 0);
  EXPECT_EQ(game->dead, 0);
  EXPECT_EQ(game->player->red, 255);
  EXPECT_EQ(game->player->green, 0);
  EXPECT_EQ(game->player->blue, 255);
}

TEST_F(GamePlay, ResetRunReadsTheClockThreeTimesAndLeavesDeadAndSteering) {
  Create(1000);
  AddBlock(100, 100, 1);
  game->player->SetPosition(17, 19);
  game->player->SetColor(1, 2, 3);
  game->player->velocity->Set(2, -2);
  game->fallVelocity->Set(0, -1);
  game->rowY = 480;
  game->dead = 1;

  platform.now = secondsAt(5000);
  platform.timeStep = 0.001;  // every clock read moves the clock on by 1 ms
  const float r = drawAhead(1);
  game->ResetRun();
  platform.timeStep = 0;

  EXPECT_EQ(game->runTime, 5000) << "first read";
  EXPECT_EQ(game->nextFlipTime, static_cast<int32_t>(static_cast<double>(r) * 10000 + 5001 + 5000))
      << "second read";
  EXPECT_EQ(game->nextRowTime, 5002) << "third read";
  EXPECT_TRUE(Blocks().empty());
  EXPECT_EQ(game->player->position->x, 320);
  EXPECT_EQ(game->player->position->y, 240);
  EXPECT_EQ(game->player->green, 0);
  EXPECT_EQ(game->fallVelocity->y, 1);
  EXPECT_EQ(game->rowY, 0);
  EXPECT_EQ(game->dead, 1) << "the restart clears dead, not ResetRun";
  EXPECT_EQ(game->player->velocity->x, 2) << "every play frame sets the steering";
  EXPECT_EQ(game->player->velocity->y, -2);
}

TEST_F(GamePlay, PlayFrameReadsTheClockOnce) {
  Create(1000);
  game->nextFlipTime = 4000;
  const float flipDraw = drawAhead(23);  // after the row's 22
  platform.timeStep = 0.001;  // every clock read moves the clock on by 1 ms
  const int readsBefore = platform.timeCalls;
  Frame(5000);
  platform.timeStep = 0;
  EXPECT_EQ(platform.timeCalls - readsBefore, 1);
  EXPECT_EQ(game->nextRowTime, 6000);
  EXPECT_EQ(game->nextFlipTime,
            static_cast<int32_t>(static_cast<double>(flipDraw) * 10000 + 5000 + 5000));
}

TEST_F(GamePlay, MarkChildrenShadesTheReferencesInFieldOrder) {
  gc_object* fields[] = {game->blocks, game->player, game->fallVelocity, game->camera,
                         game->keepArea};
  for (gc_object* field : fields) {
    if (static_cast<int>(field->sizeMark & kGcMarkBit) == gc_current_mark) {
      field->sizeMark ^= kGcMarkBit;
      gc_marked_count -= 1;
    }
  }
  const size_t before = gc_gray_stack.size();
  game->mark_children();
  ASSERT_EQ(gc_gray_stack.size(), before + 5);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(gc_gray_stack[before + i], fields[i]) << "field " << i;
}

// -----------------------------------------------------------------------------------------------
// Rows

TEST_F(GamePlay, FirstRowOfTheLaunchSpawnsThenDrawsThenMoves) {
  Create(1000);
  FrameLog frame = Frame(1000);
  EXPECT_EQ(frame.clears, 1);
  ASSERT_EQ(frame.rects.size(), 1u) << "no row while the clock equals nextRowTime";
  EXPECT_TRUE(IsMagenta(frame.rects[0]));
  expectSquare(frame.rects[0], 320, 240, 8, "player");
  EXPECT_TRUE(frame.glyphs.empty());

  const uint32_t seedAfterRow = seedAhead(22);
  frame = Frame(1017);
  EXPECT_EQ(frame.rects.size(), 1u) << "new blocks are first drawn in the next frame";
  EXPECT_EQ(randomSeed, seedAfterRow) << "a row draws 22 numbers";
  EXPECT_EQ(game->nextRowTime, 2017);
  const float kExpectedX[] = {32, 224, 256, 352, 384, 416, 480, 512, 640};
  std::vector<qv_main_Block*> row = Blocks();
  ASSERT_EQ(row.size(), std::size(kExpectedX));
  const float depth = static_cast<float>(kThirdDraw * 3 + 0.5);
  EXPECT_FLOAT_EQ(depth, 2.7486255f);
  for (size_t i = 0; i < row.size(); ++i) {
    EXPECT_EQ(row[i]->position->x, kExpectedX[i]) << "block " << i;
    EXPECT_EQ(row[i]->position->y, 0) << "block " << i;
    EXPECT_EQ(row[i]->size, 32) << "block " << i;
    EXPECT_EQ(row[i]->depth, depth) << "block " << i;
  }

  frame = Frame(1034);
  ASSERT_EQ(frame.rects.size(), 1 + row.size());
  EXPECT_TRUE(IsMagenta(frame.rects[0]));
  for (size_t i = 0; i < row.size(); ++i) {
    EXPECT_TRUE(IsWhite(frame.rects[1 + i])) << "block " << i;
    expectSquare(frame.rects[1 + i], kExpectedX[i], 0, 32, "spawn position of block " +
                                                               std::to_string(i));
    EXPECT_EQ(row[i]->position->y, depth) << "moved once, by its depth";
  }

  frame = Frame(1051);
  ASSERT_EQ(frame.rects.size(), 1 + row.size());
  expectSquare(frame.rects[1], kExpectedX[0], depth, 32, "second frame of the first block");
  EXPECT_EQ(row[0]->position->y, depth + depth);
}

// A seed from which a row's depth draw is followed by 21 draws below one half. Found by running
// the generator's recurrence; checked against RandomFraction before use.
uint32_t seedForEmptyRow() {
  for (uint32_t seed = 0; seed != 0xFFFFFFFFu; ++seed) {
    uint32_t s = seed * 1664525u + 1013904223u;  // the depth
    int below = 0;
    while (below < 21) {
      s = s * 1664525u + 1013904223u;
      if ((s >> 31) != 0) break;  // top 24 bits at or above 2^23: r >= 0.5
      ++below;
    }
    if (below == 21) return seed;
  }
  return 0;
}

TEST_F(GamePlay, EmptyRowStillAdvancesNextRowTime) {
  const uint32_t seed = seedForEmptyRow();
  randomSeed = seed;
  RandomFraction();
  for (int column = 0; column < 21; ++column) {
    ASSERT_LT(RandomFraction(), 0.5f) << "seed " << seed << " column " << column;
  }

  Create(1000);
  Frame(1000);
  randomSeed = seed;
  const uint32_t seedAfterRow = seedAhead(22);
  FrameLog frame = Frame(1500);
  EXPECT_TRUE(Blocks().empty());
  EXPECT_EQ(game->nextRowTime, 2500);
  EXPECT_EQ(randomSeed, seedAfterRow) << "the depth and all 21 columns were drawn";
  EXPECT_EQ(frame.rects.size(), 1u);

  const uint32_t seedBefore = randomSeed;
  Frame(2500);
  EXPECT_EQ(randomSeed, seedBefore) << "no row until the clock is past 2500";
  Frame(2501);
  EXPECT_EQ(game->nextRowTime, 3501);
}

// The seed that the generator's recurrence turns into after, stepped backwards: the multiplier
// is odd, so it has an inverse modulo 2^32 (Newton's iteration doubles the correct low bits).
uint32_t seedBefore(uint32_t after) {
  const uint32_t a = 1664525u;
  uint32_t inverse = a;
  for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
  return (after - 1013904223u) * inverse;
}

TEST_F(GamePlay, ColumnDrawOfOneHalfPlacesABlock) {
  struct Case {
    const char* name;
    uint32_t seedAtFirstColumn;  // its top 24 bits make the first column's draw
    bool block;
  };
  static const Case kCases[] = {
      {"exactly one half", 0x80000000u, true},
      {"one step below one half", 0x7FFFFFFFu, false},
  };
  Create(1000);
  Frame(1000);
  int ms = 1000;
  for (const Case& c : kCases) {
    game->blocks->RemoveAll();
    randomSeed = seedBefore(seedBefore(c.seedAtFirstColumn));
    const uint32_t saved = randomSeed;
    RandomFraction();
    const float firstColumn = RandomFraction();
    randomSeed = saved;
    ASSERT_EQ(firstColumn >= 0.5f, c.block) << c.name << ": draw " << firstColumn;

    ms += 1001;
    Frame(ms);
    std::vector<qv_main_Block*> row = Blocks();
    const bool atZero = !row.empty() && row[0]->position->x == 0;
    EXPECT_EQ(atZero, c.block) << c.name;
  }
}

// -----------------------------------------------------------------------------------------------
// The player

TEST_F(GamePlay, ArrowKeysSteerThePlayer) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    float dx, dy;
  };
  static const Case kCases[] = {
      {"no key", {}, 0, 0},
      {"up", {kHostKeyUp}, 0, -2},
      {"down", {kHostKeyDown}, 0, 2},
      {"left", {kHostKeyLeft}, -2, 0},
      {"right", {kHostKeyRight}, 2, 0},
      // A later key overrides an earlier one on the same axis.
      {"up and down: down", {kHostKeyUp, kHostKeyDown}, 0, 2},
      {"left and right: right", {kHostKeyLeft, kHostKeyRight}, 2, 0},
      {"diagonal", {kHostKeyUp, kHostKeyLeft}, -2, -2},
      {"all four", {kHostKeyUp, kHostKeyDown, kHostKeyLeft, kHostKeyRight}, 2, 2},
      {"R does not steer", {kHostKeyR}, 0, 0},
  };
  Create(1000);
  for (const Case& c : kCases) {
    Reset(2000);
    for (int key : c.keys) Press(key);
    FrameLog frame = Frame(2000);
    ASSERT_EQ(frame.rects.size(), 1u) << c.name;
    expectSquare(frame.rects[0], 320, 240, 8, std::string(c.name) + ": drawn before the move");
    EXPECT_EQ(game->player->position->x, 320 + c.dx) << c.name;
    EXPECT_EQ(game->player->position->y, 240 + c.dy) << c.name;

    // Held for a second frame: the same step again.
    frame = Frame(2000);
    EXPECT_EQ(game->player->position->x, 320 + 2 * c.dx) << c.name;
    EXPECT_EQ(game->player->position->y, 240 + 2 * c.dy) << c.name;
    for (int key : c.keys) Release(key);
  }
  // Released keys stop the player.
  Reset(2000);
  Frame(2000);
  EXPECT_EQ(game->player->position->x, 320);
  EXPECT_EQ(game->player->position->y, 240);
}

TEST_F(GamePlay, PlayerWrapsAroundTheScreenEdges) {
  struct Case {
    const char* name;
    float x, y;
    std::vector<int> keys;
    float wrappedX, wrappedY;
  };
  static const Case kCases[] = {
      {"right edge stays", 640, 100, {}, 640, 100},
      {"past the right edge", 640, 100, {kHostKeyRight}, 0, 100},
      {"one short of the right edge", 638, 100, {kHostKeyRight}, 640, 100},
      {"left edge stays", 0, 100, {}, 0, 100},
      {"past the left edge", 0, 100, {kHostKeyLeft}, 640, 100},
      {"just left of the left edge", 1, 100, {kHostKeyLeft}, 640, 100},
      {"bottom edge stays", 100, 480, {}, 100, 480},
      {"past the bottom edge", 100, 480, {kHostKeyDown}, 100, 0},
      {"top edge stays", 100, 0, {}, 100, 0},
      {"past the top edge", 100, 0, {kHostKeyUp}, 100, 480},
      {"past a corner", 0, 0, {kHostKeyUp, kHostKeyLeft}, 640, 480},
      {"past the opposite corner", 640, 480, {kHostKeyDown, kHostKeyRight}, 0, 0},
  };
  Create(1000);
  for (const Case& c : kCases) {
    Reset(2000);
    game->player->SetPosition(c.x, c.y);
    for (int key : c.keys) Press(key);
    FrameLog frame = Frame(2000);
    ASSERT_EQ(frame.rects.size(), 1u) << c.name;
    expectSquare(frame.rects[0], c.x, c.y, 8, c.name);
    EXPECT_EQ(game->player->position->x, c.wrappedX) << c.name;
    EXPECT_EQ(game->player->position->y, c.wrappedY) << c.name;
    for (int key : c.keys) Release(key);
  }
}

// -----------------------------------------------------------------------------------------------
// Blocks in play

TEST_F(GamePlay, BlocksLeaveTheKeepAreaByTheirTruncatedPosition) {
  struct Case {
    const char* name;
    float x, y, fall;  // start position; the fall step of the frame
    bool kept;
  };
  static const Case kCases[] = {
      {"falls to 720.9, truncated to 720", 100, 719.9f, 1, true},
      {"falls to 721", 100, 720, 1, false},
      {"rises to -240.9, truncated toward zero to -240", 100, -239.9f, -1, true},
      {"rises to -241", 100, -240, -1, false},
      {"right edge 656.9", 656.9f, 600, 0, true},
      {"right of 656", 657, 600, 0, false},
      {"left edge -16.9", -16.9f, 600, 0, true},
      {"left of -16", -17, 600, 0, false},
      {"on screen", 320, 0, 1, true},
  };
  Create(1000);
  for (const Case& c : kCases) {
    Reset(2000);
    game->fallVelocity->Set(0, c.fall);
    qv_main_Block* block = AddBlock(c.x, c.y, 1);
    FrameLog frame = Frame(2000);
    ASSERT_EQ(frame.rects.size(), 2u) << c.name << ": drawn in the frame it leaves";
    expectSquare(frame.rects[1], c.x, c.y, 32, c.name);
    EXPECT_EQ(InPlay(block), c.kept) << c.name;
    EXPECT_EQ(game->dead, 0) << c.name;
  }
}

TEST_F(GamePlay, OverlapWithTheBlockEndsTheRun) {
  struct Case {
    const char* name;
    float dx, dy;  // block centre minus player centre, after the frame's moves
    bool ends;
  };
  static const Case kCases[] = {
      {"same centre", 0, 0, true},
      {"edges touch on the right", 20, 0, false},
      {"edges touch on the left", -20, 0, false},
      {"edges touch below", 0, 20, false},
      {"edges touch above", 0, -20, false},
      {"overlap by a fraction", 19.5f, 0, true},
      {"overlap at a corner", -19.5f, 19.5f, true},
      {"touching corner", 20, 20, false},
      {"overlap in x only", 10, 25, false},
  };
  Create(1000);
  ASSERT_TRUE(game->collisions) << "the game collides unless told otherwise";
  // With collisions off (the measurement program's setting) no overlap ends the run.
  for (bool collisions : {true, false}) {
    game->collisions = collisions;
    for (const Case& c : kCases) {
      Reset(2000);
      game->nextRowTime = 100000;
      AddBlock(320 + c.dx, 240 + c.dy, 0);
      Frame(2750);
      const bool ends = collisions && c.ends;
      EXPECT_EQ(game->dead, ends ? 1 : 0) << c.name << ", collisions " << collisions;
      EXPECT_EQ(game->runTime, ends ? 750 : 2000) << c.name << ", collisions " << collisions;
    }
  }
}

TEST_F(GamePlay, CollisionUsesThePositionsAfterTheMoves) {
  struct Case {
    const char* name;
    float x, y, depth;  // the block's start; it falls by its depth
    int key;            // the player's step, or kNoKey
    bool ends;
  };
  static const Case kCases[] = {
      // 21 and 22 away before the moves, 19 and 19 after them.
      {"player and block move into each other", 341, 218, 3, kHostKeyRight, true},
      // 19 away before the player's step, 21 after it.
      {"player steps out of the overlap", 339, 240, 0, kHostKeyLeft, false},
      // 19 below before the block's move, 22 after it.
      {"block falls out of the overlap", 320, 259, 3, kNoKey, false},
  };
  Create(1000);
  for (const Case& c : kCases) {
    Reset(2000);
    game->nextRowTime = 100000;
    AddBlock(c.x, c.y, c.depth);
    if (c.key != kNoKey) Press(c.key);
    Frame(2500);
    EXPECT_EQ(game->dead, c.ends ? 1 : 0) << c.name;
    if (c.key != kNoKey) Release(c.key);
  }
}

TEST_F(GamePlay, BlockDroppedInAFrameCanStillEndTheRun) {
  Create(1000);
  Reset(1000);
  game->nextRowTime = 100000;
  game->player->SetPosition(640, 240);
  qv_main_Block* block = AddBlock(657, 240, 1);  // right of the keep area: dropped this frame
  Frame(3500);
  EXPECT_FALSE(InPlay(block));
  EXPECT_EQ(game->dead, 1);
  EXPECT_EQ(game->runTime, 2500);
}

TEST_F(GamePlay, SecondOverlapInTheSameFrameKeepsTheFirstLength) {
  Create(1000);
  Reset(1000);
  game->nextRowTime = 100000;
  AddBlock(310, 240, 0);
  AddBlock(330, 240, 0);
  qv_main_Block* later = AddBlock(100, 100, 1);
  FrameLog frame = Frame(3500);
  EXPECT_EQ(game->dead, 1);
  EXPECT_EQ(game->runTime, 2500) << "the second overlap must not apply the length again";
  ASSERT_EQ(frame.rects.size(), 4u) << "the rest of the pass is still drawn";
  expectSquare(frame.rects[3], 100, 100, 32, "block after the collision");
  EXPECT_EQ(later->position->y, 101) << "and moved";
}

// -----------------------------------------------------------------------------------------------
// Reversal

TEST_F(GamePlay, ReversalBringsFallenBlocksBackAndMovesRowsToTheBottom) {
  Create(1000);
  ASSERT_EQ(game->nextFlipTime, 8070);
  game->nextRowTime = 100000;
  qv_main_Block* fallen = AddBlock(100, 700, 1);  // below the screen, still in play

  Frame(8070);
  EXPECT_EQ(game->fallVelocity->y, 1) << "no reversal while the clock equals nextFlipTime";
  EXPECT_EQ(fallen->position->y, 701);

  const float r = drawAhead(1);
  Frame(8071);
  EXPECT_EQ(fallen->position->y, 702) << "this frame's move happens before the reversal";
  EXPECT_EQ(game->fallVelocity->x, 0);
  EXPECT_EQ(game->fallVelocity->y, -1);
  EXPECT_EQ(game->rowY, 480);
  EXPECT_EQ(game->nextFlipTime, static_cast<int32_t>(static_cast<double>(r) * 10000 + 8071 + 5000));

  // Rising back into view, one depth per frame.
  FrameLog frame;
  for (int i = 0; i < 231; ++i) frame = Frame(8100);
  EXPECT_EQ(fallen->position->y, 702 - 231);
  ASSERT_EQ(frame.rects.size(), 2u);
  expectSquare(frame.rects[1], 100, 702 - 230, 32, "fallen block back on screen");
  EXPECT_LT(frame.rects[1].top, 480);

  // Rows now appear along the bottom edge and rise.
  game->nextRowTime = 8100;
  Frame(8101);
  std::vector<qv_main_Block*> blocks = Blocks();
  ASSERT_GT(blocks.size(), 1u);
  for (size_t i = 1; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i]->position->y, 480) << "row block " << i;
  }
  const float depth = blocks[1]->depth;
  frame = Frame(8102);
  ASSERT_EQ(frame.rects.size(), 1 + blocks.size());
  expectSquare(frame.rects[2], blocks[1]->position->x, 480, 32, "new row at the bottom edge");
  EXPECT_EQ(blocks[1]->position->y, 480 - depth);
  EXPECT_EQ(game->dead, 0);
}

TEST_F(GamePlay, SecondReversalTurnsTheFallDownAgain) {
  Create(1000);
  game->nextRowTime = 100000;
  game->nextFlipTime = 1500;
  Frame(1501);
  EXPECT_EQ(game->fallVelocity->y, -1);
  EXPECT_EQ(game->rowY, 480);
  game->nextFlipTime = 1600;
  Frame(1601);
  EXPECT_EQ(game->fallVelocity->y, 1);
  EXPECT_EQ(game->rowY, 0);
}

// -----------------------------------------------------------------------------------------------
// Suspension and the clock's wrap

// Unfocused for 30 s after 6 s of play: the run goes on as if the 30 s had not passed. The time
// away once counted towards the run, and the row and reversal due during it fired at once.
TEST_F(GamePlay, TimeSpentSuspendedIsNoPartOfTheRun) {
  Create(1000);
  ASSERT_EQ(game->nextFlipTime, 8070);
  Frame(7000);
  ASSERT_EQ(game->nextRowTime, 8000);
  hostApp->Suspend();
  platform.now = secondsAt(37000);
  hostApp->Resume();

  EXPECT_EQ(game->runTime, 31000) << "the run's start moves on by the 30 s away";
  EXPECT_EQ(game->nextRowTime, 38000);
  EXPECT_EQ(game->nextFlipTime, 38070);

  const uint32_t seedBefore = randomSeed;
  Frame(37500);
  EXPECT_EQ(randomSeed, seedBefore) << "no row and no reversal fall due on resume";
  EXPECT_EQ(game->fallVelocity->y, 1);
  EXPECT_EQ(game->nextRowTime, 38000);

  Frame(38001);
  EXPECT_EQ(game->nextRowTime, 39001) << "rows go on at their rhythm";

  // A block on the player ends the run: 6.5 s of play, not 36.5 s.
  AddBlock(game->player->position->x, game->player->position->y, 0.5f);
  Frame(37500 + 1000);
  ASSERT_EQ(game->dead, 1);
  EXPECT_EQ(game->runTime, 7500);
}

// A suspension on the end-of-run screen leaves the run's length alone.
TEST_F(GamePlay, SuspensionAfterTheRunEndedKeepsItsLength) {
  Create(1000);
  game->dead = 1;
  game->runTime = 4321;
  hostApp->Suspend();
  platform.now = secondsAt(60000);
  hostApp->Resume();
  EXPECT_EQ(game->runTime, 4321);
}

// A clock value whose millisecond count, modulo 2^32, is ms (which may lie past 2^31).
double secondsAtCount(double ms) { return ms / 1000.0 + 0.0002; }

// Across 2^31 ms (24.8 days) the clock turns negative. The game compares by difference, so rows
// and reversals keep their rhythm; it once flooded the screen with a row every frame (or, with the
// clock stuck at INT_MIN, never spawned again) and converted an out-of-range reversal time.
TEST_F(GamePlay, RowsAndReversalsKeepTheirRhythmAcrossTheClocksWrap) {
  const double start = 2147483648.0 - 2500;  // 2.5 s before 2^31 ms
  platform.now = secondsAtCount(start);
  hostApp->PerformCreate();
  const int32_t startReading = static_cast<int32_t>(start);
  ASSERT_EQ(game->runTime, startReading);
  EXPECT_EQ(game->nextFlipTime,
            static_cast<int32_t>(static_cast<uint32_t>(kSecondDraw * 10000 + start + 5000)))
      << "the first reversal wraps like the clock: 7070 ms after the start";

  struct Step {
    const char* name;
    double at;       // ms after the start
    bool row;        // a row spawns in this frame
    int flipSign;    // the fall's direction after the frame
  };
  static const Step kSteps[] = {
      {"first frame past the start", 1, true, 1},
      {"before the row interval", 500, false, 1},
      {"second row, before 2^31", 1002, true, 1},
      {"first frame past 2^31: the row that is due", 2501, true, 1},
      {"no flood: none in the next frame", 2600, false, 1},
      {"the next row, the clock negative", 3502, true, 1},
      {"the reading equals the reversal time: a row, no reversal", 7070, true, 1},
      {"past it: the fall reverses", 7071, false, -1},
      {"a second later: one row more, no second reversal", 8071, true, -1},
  };
  for (const Step& step : kSteps) {
    const int32_t rowBefore = game->nextRowTime;
    const double ms = start + step.at;
    platform.now = secondsAtCount(ms);
    const int32_t now = hostApp->ElapsedMillis();
    platform.PollEvents();
    hostApp->PerformUpdate();
    hostApp->PerformRender();
    if (step.row) {
      EXPECT_EQ(game->nextRowTime, static_cast<int32_t>(static_cast<uint32_t>(now) + 1000u))
          << step.name;
    } else {
      EXPECT_EQ(game->nextRowTime, rowBefore) << step.name;
    }
    EXPECT_EQ(game->fallVelocity->y, step.flipSign) << step.name;
    ASSERT_EQ(game->dead, 0) << step.name;
  }
}

// -----------------------------------------------------------------------------------------------
// End of a run

TEST(RunLengthText, SecondsAsFromFloatShowsThem) {
  struct Case {
    const char* name;
    int32_t millis;
    const char16_t* text;
  };
  static const Case kCases[] = {
      {"whole seconds get .0", 5000, u"5.0 SECONDS"},
      {"a half", 1500, u"1.5 SECONDS"},
      {"the float nearest 12.345", 12345, u"12.345000267028809 SECONDS"},
      {"the float nearest 0.1", 100, u"0.10000000149011612 SECONDS"},
      {"zero", 0, u"0.0 SECONDS"},
      {"an hour", 3600000, u"3600.0 SECONDS"},
  };
  for (const Case& c : kCases) {
    EXPECT_TRUE(qv_main_RunLengthText(c.millis) == String::FromWide(c.text))
        << c.name << ": got " << qv_main_RunLengthText(c.millis).ToUtf8();
  }
}

TEST_F(GamePlay, EndScreenDrawsFourCentredLines) {
  struct Line {
    const char* text;
    float y;
  };
  static const Line kLines[] = {
      {"DEATH", 100},
      {"YOU LASTED", 200},
      {"5.0 SECONDS", 300},
      {"PRESS R TO RETRY", 400},
  };
  Create(1000);
  AddBlock(320, 240, 0);
  Frame(6000);
  ASSERT_EQ(game->dead, 1);
  ASSERT_EQ(game->runTime, 5000);

  FrameLog frame = Frame(6017);
  EXPECT_EQ(frame.clears, 1);
  EXPECT_TRUE(frame.rects.empty()) << "neither the player nor the blocks are drawn";
  size_t first = 0;
  for (const Line& line : kLines) {
    const size_t n = std::char_traits<char>::length(line.text);
    ASSERT_LE(first + n, frame.glyphs.size()) << line.text;
    EXPECT_EQ(glyphText(frame.glyphs, first, n), line.text);
    const float x0 = 320 - std::floor(n * kGlyphWidth * 0.5f);
    for (size_t i = 0; i < n; ++i) {
      const DrawnQuad& glyph = frame.glyphs[first + i];
      EXPECT_FLOAT_EQ(glyph.left, x0 + i * kGlyphWidth) << line.text << " glyph " << i;
      EXPECT_FLOAT_EQ(glyph.top, line.y) << line.text << " glyph " << i;
      EXPECT_FLOAT_EQ(glyph.bottom, line.y + kGlyphHeight) << line.text << " glyph " << i;
      EXPECT_TRUE(IsWhite(glyph)) << line.text << " glyph " << i;
    }
    first += n;
  }
  EXPECT_EQ(frame.glyphs.size(), first);
  EXPECT_EQ(game->dead, 1) << "stays ended without R";
}

TEST_F(GamePlay, EndScreenShowsEachRunsOwnLength) {
  struct Case {
    const char* name;
    int startMs, endMs;
    const char* line;
  };
  static const Case kCases[] = {
      {"first run", 1000, 3000, "2.0 SECONDS"},
      {"a shorter run", 4000, 5500, "1.5 SECONDS"},
      {"the same length again", 6000, 7500, "1.5 SECONDS"},
      {"a longer run", 8000, 20345, "12.345000267028809 SECONDS"},
  };
  Create(1000);
  for (const Case& c : kCases) {
    Reset(c.startMs);
    game->nextRowTime = 100000;
    game->nextFlipTime = 100000;
    AddBlock(320, 240, 0);
    Frame(c.endMs);
    ASSERT_EQ(game->dead, 1) << c.name;
    FrameLog frame = Frame(c.endMs + 17);
    const size_t n = std::char_traits<char>::length(c.line);
    ASSERT_EQ(frame.glyphs.size(), 5 + 10 + n + 16) << c.name;
    EXPECT_EQ(glyphText(frame.glyphs, 15, n), c.line) << c.name;
  }
}

TEST_F(GamePlay, EndScreenFreezesThePlay) {
  Create(1000);
  qv_main_Block* block = AddBlock(320, 240, 1);
  game->fallVelocity->Set(0, 0);
  Frame(2000);
  ASSERT_EQ(game->dead, 1);
  const uint32_t seed = randomSeed;
  const int32_t nextRow = game->nextRowTime;
  const int32_t nextFlip = game->nextFlipTime;
  game->fallVelocity->Set(0, 1);
  Press(kHostKeyLeft);
  for (int ms : {30000, 30017}) {
    FrameLog frame = Frame(ms);
    EXPECT_TRUE(frame.rects.empty());
    EXPECT_FALSE(frame.glyphs.empty());
  }
  EXPECT_EQ(block->position->y, 240) << "blocks do not move";
  EXPECT_EQ(game->player->position->x, 320) << "the player does not move";
  EXPECT_EQ(randomSeed, seed) << "no row and no reversal: nothing drawn from the generator";
  EXPECT_EQ(game->nextRowTime, nextRow);
  EXPECT_EQ(game->nextFlipTime, nextFlip);
  EXPECT_EQ(game->runTime, 1000);
}

TEST_F(GamePlay, HoldingRWhenTheRunEndsShowsTheEndScreenForOneFrame) {
  Create(1000);
  Press(kHostKeyR);
  AddBlock(320, 240, 0);
  FrameLog frame = Frame(3000);
  EXPECT_EQ(game->dead, 1) << "R is not read in a play frame";
  EXPECT_EQ(frame.rects.size(), 2u);
  EXPECT_TRUE(frame.glyphs.empty());

  const uint32_t seedAfterReset = seedAhead(1);
  frame = Frame(3017);
  EXPECT_TRUE(frame.rects.empty());
  EXPECT_EQ(frame.glyphs.size(), 42u) << "the four lines, for one frame";
  EXPECT_EQ(glyphText(frame.glyphs, 15, 11), "2.0 SECONDS");
  EXPECT_EQ(game->dead, 0);
  EXPECT_EQ(game->runTime, 3017) << "the new run started at the end of that frame";
  EXPECT_EQ(game->nextRowTime, 3017);
  EXPECT_EQ(randomSeed, seedAfterReset);
  EXPECT_TRUE(Blocks().empty());

  frame = Frame(3034);
  ASSERT_EQ(frame.rects.size(), 1u) << "a play frame again";
  EXPECT_TRUE(IsMagenta(frame.rects[0]));
  expectSquare(frame.rects[0], 320, 240, 8, "player back at the centre");
  EXPECT_TRUE(frame.glyphs.empty());
}

// -----------------------------------------------------------------------------------------------
// Whole sessions through the main loop

// What one session drew: a digest per rendered frame, and how the runs went.
struct SessionLog {
  std::vector<uint64_t> frameDigests;
  int endScreenFrames = 0;
  int restarts = 0;
  bool hitOpenCheckLimit = false;
};

uint64_t digestDraws(const RecordingGl& gl) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* data, size_t n) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  };
  for (const RecordedDraw& draw : gl.draws) {
    mix(&draw.mode, sizeof draw.mode);
    mix(&draw.count, sizeof draw.count);
    for (const RecordedVertex& v : draw.vertices) {
      const float coords[] = {v.x, v.y, v.u, v.v};
      mix(coords, sizeof coords);
      const uint8_t colour[] = {v.red, v.green, v.blue, v.alpha};
      mix(colour, sizeof colour);
    }
  }
  return h;
}

// Launches the game as program entry does and runs the real main loop for frames frames, with
// the arrow keys and R pressed and released at fixed times.
SessionLog playSession(int frames) {
  SessionLog log;
  ScriptedPlatform platform;
  RecordingGl gl;
  InitFrameworkGlobals();
  MarkFrameworkGlobals();
  (new qv_main_Drovex())->CreateAppDevice();

  struct KeyEvent {
    double at;
    int key;
    int action;
  };
  static const KeyEvent kScript[] = {
      {1.5, kHostKeyLeft, kPress},   {2.5, kHostKeyLeft, kRelease},
      {3.0, kHostKeyUp, kPress},     {3.4, kHostKeyUp, kRelease},
      {10.0, kHostKeyR, kPress},     {10.2, kHostKeyR, kRelease},
      {12.0, kHostKeyDown, kPress},  {12.0, kHostKeyRight, kPress},
      {13.0, kHostKeyDown, kRelease}, {13.0, kHostKeyRight, kRelease},
      {20.0, kHostKeyR, kPress},     {20.2, kHostKeyR, kRelease},
      {30.0, kHostKeyR, kPress},     {30.2, kHostKeyR, kRelease},
  };
  for (const KeyEvent& e : kScript) platform.QueueKey(e.at, e.key, e.action);
  platform.closeAfterSwaps = frames;

  bool wasEnded = false;
  auto takeFrame = [&]() {
    if (gl.draws.empty()) return;
    log.frameDigests.push_back(digestDraws(gl));
    bool ended = false;
    for (const RecordedDraw& draw : gl.draws) ended = ended || draw.texturing;
    if (ended) log.endScreenFrames += 1;
    if (wasEnded && !ended) log.restarts += 1;
    wasEnded = ended;
    gl.ClearLog();
  };
  platform.onPoll = takeFrame;
  hostApp->Run();
  takeFrame();
  log.hitOpenCheckLimit = platform.hitOpenCheckLimit;
  InitFrameworkGlobals();
  return log;
}

TEST_F(GameWorkDir, SameLaunchPlaysTheSameWay) {
  constexpr int kFrames = 60 * 40;
  const SessionLog first = playSession(kFrames);
  const SessionLog second = playSession(kFrames);
  EXPECT_FALSE(first.hitOpenCheckLimit);
  EXPECT_EQ(first.frameDigests.size(), static_cast<size_t>(kFrames));
  EXPECT_GT(first.endScreenFrames, 0) << "the session reaches an end screen";
  EXPECT_GT(first.restarts, 0) << "and R starts a new run";
  ASSERT_EQ(first.frameDigests.size(), second.frameDigests.size());
  for (size_t i = 0; i < first.frameDigests.size(); ++i) {
    ASSERT_EQ(first.frameDigests[i], second.frameDigests[i]) << "frame " << i << " differs";
  }
  EXPECT_EQ(first.endScreenFrames, second.endScreenFrames);
}

}  // namespace
