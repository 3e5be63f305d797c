// CPU cost of one frame of the breakout example: an update (the paddle, the ball, the bricks it
// breaks) and a render of the whole field through the drawing framework into the real graphics
// device, each followed by its collector step, with OpenGL replaced by a table of empty functions
// and the window by the scripted platform. The ball is served once and plays on by itself; a new
// game starts whenever the balls run out, so the wall is rebuilt now and then, as in play. Built
// with and without the collector check, it gives what the check costs a frame.
#include "examples/breakout/breakout.h"

#include "bench/support/null_gl.h"
#include "framework/framework_roots.h"
#include "host/app.h"
#include "host/input.h"
#include "host/program_entry.h"
#include "runtime/collector.h"
#include "tests/support/scripted_platform.h"

#include <benchmark/benchmark.h>

namespace {

// The scripted platform without its journal, which would grow with every presented frame.
class QuietPlatform : public ScriptedPlatform {
 public:
  void SwapBuffers() override { ++swapCount; }
};

// Frames run before measuring, so that the collector has finished its first cycles.
constexpr int kWarmUpFrames = 2000;
// Space, in the host's key numbering: serves the ball.
constexpr int kSpaceKey = 32;

void frame() {
  inputDevice->PressKey(kSpaceKey);  // serves whenever the ball rests on the paddle
  hostApp->PerformUpdate();
  inputDevice->ReleaseKey(kSpaceKey);
  hostApp->PerformRender();
}

void BM_BreakoutFrame(benchmark::State& state) {
  ScopedNullGl nullGl;
  {
    QuietPlatform platform;
    InitFrameworkGlobals();
    MarkFrameworkGlobals();
    (new qv_breakout_Breakout)->CreateAppDevice();
    hostApp->PerformCreate();
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    for (auto _ : state) frame();
    state.counters["gc_objects"] = gc_object_count;
    InitFrameworkGlobals();
  }
}
BENCHMARK(BM_BreakoutFrame);

}  // namespace

BENCHMARK_MAIN();
