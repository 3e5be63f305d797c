// CPU cost of one play frame of the game with 0, 100 and 1000 blocks in play: the host's render
// step (device set-up, the app device, the game's OnRender through the drawing framework into the
// real graphics device, the flush, the collector step) with OpenGL replaced by a table of empty
// functions and the window by the scripted platform. The frames spawn no row and reverse nothing;
// each benchmark also counts calls to the system allocator made during its frames. A frame of the
// end-of-run screen is measured the same way.
#include "bench/support/allocation_counter.h"
#include "bench/support/font_like_image.h"
#include "bench/support/null_gl.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/list.h"
#include "game/block.h"
#include "game/drovex.h"
#include "host/app.h"
#include "host/gl_api.h"
#include "host/program_entry.h"
#include "host/surface.h"
#include "runtime/collector.h"
#include "tests/support/scripted_platform.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstddef>
#include <cstdint>

namespace {

// The scripted platform without its journal, which would grow with every presented frame.
class QuietPlatform : public ScriptedPlatform {
 public:
  void SwapBuffers() override { ++swapCount; }
};

// Frames run before measuring, so that the collector has finished its first cycles and its free
// lists hold the per-frame objects (the list walk's enumerator) of a whole cycle.
constexpr int kWarmUpFrames = 2000;

// Blocks stay within 200 pixels of the top and bottom edges, clear of the player at the centre,
// and the fall turns every frame, so the same blocks stay in play for the whole measurement.
void fillPlayField(qv_main_Drovex* game, int count) {
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>((i % 21) * 32);
    const float y = (i / 21) % 2 == 0 ? 40.0f + (i % 7) * 10 : 440.0f - (i % 7) * 10;
    game->blocks->Append((new qv_main_Block())->Init(x, y, 32, 0.5f + (i % 12) * 0.25f));
  }
}

// What program entry and AppMain do before the main loop; the font file is not there, so text
// draws nothing until a font is installed.
qv_main_Drovex* startGame() {
  InitFrameworkGlobals();
  MarkFrameworkGlobals();
  qv_main_Drovex* game = new qv_main_Drovex();
  game->CreateAppDevice();
  hostApp->PerformCreate();
  return game;
}

void BM_GamePlayFrame(benchmark::State& state) {
  const int blockCount = static_cast<int>(state.range(0));
  ScopedNullGl nullGl;
  {
    QuietPlatform platform;
    qv_main_Drovex* game = startGame();
    // No row and no reversal falls due while the clock stands still.
    game->nextRowTime = INT_MAX;
    game->nextFlipTime = INT_MAX;
    fillPlayField(game, blockCount);

    for (int i = 0; i < kWarmUpFrames; ++i) {
      game->fallVelocity->y = -game->fallVelocity->y;
      hostApp->PerformRender();
    }
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
      game->fallVelocity->y = -game->fallVelocity->y;
      hostApp->PerformRender();
    }
    const uint64_t allocations = AllocationCount() - allocationsBefore;
    if (game->dead != 0) state.SkipWithError("a block reached the player");
    state.counters["blocks"] = blockCount;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["gc_objects"] = gc_object_count;
    InitFrameworkGlobals();
  }
}
BENCHMARK(BM_GamePlayFrame)->Arg(0)->Arg(100)->Arg(1000);

// A frame of the end-of-run screen: the four lines of text, 42 glyphs for a 5-second run.
void BM_GameEndScreenFrame(benchmark::State& state) {
  ScopedNullGl nullGl;
  {
    QuietPlatform platform;
    qv_main_Drovex* game = startGame();
    InstallFontLikeImage();
    game->dead = 1;
    game->runTime = 5000;

    for (int i = 0; i < kWarmUpFrames; ++i) hostApp->PerformRender();
    const uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) hostApp->PerformRender();
    const uint64_t allocations = AllocationCount() - allocationsBefore;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    InitFrameworkGlobals();
  }
}
BENCHMARK(BM_GameEndScreenFrame);

}  // namespace

BENCHMARK_MAIN();
