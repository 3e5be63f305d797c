// CPU cost of one play frame of the game with 0, 100 and 1000 blocks in play: the host's render
// step (device set-up, the app device, the game's OnRender through the drawing framework into the
// real graphics device, the flush, the collector step) with OpenGL replaced by a table of empty
// functions and the window by the scripted platform. The frames spawn no row and reverse nothing;
// each benchmark also counts calls to the system allocator made during its frames. A frame of the
// end-of-run screen is measured the same way.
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
#include "runtime/framework_roots.h"
#include "tests/support/scripted_platform.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstddef>
#include <cstdint>

// -----------------------------------------------------------------------------------------------
// Allocation counting: every malloc, calloc and realloc of the program (operator new included)
// goes through these. Left out under AddressSanitizer, which owns the allocator itself.

#if defined(__SANITIZE_ADDRESS__)
#define HURLBANE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HURLBANE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef HURLBANE_COUNT_ALLOCATIONS
#define HURLBANE_COUNT_ALLOCATIONS 1
#endif

namespace {
uint64_t allocationCount;
}  // namespace

#if HURLBANE_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) {
  allocationCount += 1;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  allocationCount += 1;
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  allocationCount += 1;
  return __libc_realloc(block, size);
}
}
#endif

namespace {

// -----------------------------------------------------------------------------------------------
// OpenGL that does nothing: what remains is the game's, the framework's and the device's work.

void noViewport(int, int, int, int) {}
void noEnum(unsigned) {}
void noArguments() {}
void noOrtho(double, double, double, double, double, double) {}
void noPointer(int, unsigned, int, const void*) {}
void noEnumPair(unsigned, unsigned) {}
void noDrawArrays(unsigned, int, int) {}
void noDrawElements(unsigned, int, unsigned, const void* indices) {
  benchmark::DoNotOptimize(indices);
}
void noClearColor(float, float, float, float) {}
void noScissor(int, int, int, int) {}
void noGenTextures(int count, unsigned* names) {
  for (int i = 0; i < count; ++i) names[i] = 1;
}
void noDeleteTextures(int, const unsigned*) {}
void noTexParameteri(unsigned, unsigned, int) {}
void noTexImage2D(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {}
void noTexSubImage2D(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {}
unsigned noGetError() { return kGlNoError; }
void noPixelStorei(unsigned, int) {}

GlApi nullGl() {
  GlApi api;
  api.Viewport = noViewport;
  api.MatrixMode = noEnum;
  api.LoadIdentity = noArguments;
  api.Ortho = noOrtho;
  api.EnableClientState = noEnum;
  api.VertexPointer = noPointer;
  api.TexCoordPointer = noPointer;
  api.ColorPointer = noPointer;
  api.Enable = noEnum;
  api.Disable = noEnum;
  api.BlendFunc = noEnumPair;
  api.BindTexture = noEnumPair;
  api.DrawArrays = noDrawArrays;
  api.DrawElements = noDrawElements;
  api.ClearColor = noClearColor;
  api.Clear = noEnum;
  api.Scissor = noScissor;
  api.GenTextures = noGenTextures;
  api.DeleteTextures = noDeleteTextures;
  api.TexParameteri = noTexParameteri;
  api.TexImage2D = noTexImage2D;
  api.TexSubImage2D = noTexSubImage2D;
  api.GetError = noGetError;
  api.PixelStorei = noPixelStorei;
  return api;
}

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

void BM_GamePlayFrame(benchmark::State& state) {
  const int blockCount = static_cast<int>(state.range(0));
  const GlApi savedGl = glApi;
  glApi = nullGl();
  {
    QuietPlatform platform;
    InitFrameworkGlobals();
    MarkFrameworkGlobals();
    qv_main_Drovex* game = new qv_main_Drovex();
    game->CreateAppDevice();
    hostApp->PerformCreate();  // the font file is not there: text would draw nothing
    // No row and no reversal falls due while the clock stands still.
    game->nextRowTime = INT_MAX;
    game->nextFlipTime = INT_MAX;
    fillPlayField(game, blockCount);

    for (int i = 0; i < kWarmUpFrames; ++i) {
      game->fallVelocity->y = -game->fallVelocity->y;
      hostApp->PerformRender();
    }
    const uint64_t allocationsBefore = allocationCount;
    for (auto _ : state) {
      game->fallVelocity->y = -game->fallVelocity->y;
      hostApp->PerformRender();
    }
    const uint64_t allocations = allocationCount - allocationsBefore;
    if (game->dead != 0) state.SkipWithError("a block reached the player");
    state.counters["blocks"] = blockCount;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["gc_objects"] = gc_object_count;
    InitFrameworkGlobals();
  }
  glApi = savedGl;
}
BENCHMARK(BM_GamePlayFrame)->Arg(0)->Arg(100)->Arg(1000);

// The default font's layout without its file: a 960 x 16 surface cut into 96 frames of 10 with
// PadX, made current as qv_graphics_UseDefaultFont would.
void installFontLikeImage() {
  qv_graphics_Image* sheet = new qv_graphics_Image;
  sheet->surface = new gxtkSurface(1, 960, 16, 1.0f / 960, 1.0f / 16);
  sheet->width = 960;
  sheet->height = 16;
  sheet->frames = Array<qv_graphics_Frame*>(1);
  sheet->frames.Set(0, new qv_graphics_Frame);
  sheet->ApplyFlags(0);
  qv_graphics_Image* font = sheet->CutImage(0, 0, 10, 16, 96, qv_graphics_Image::PadX);
  graphicsContext->defaultFont = font;
  graphicsContext->font = font;
  graphicsContext->firstChar = 32;
}

// A frame of the end-of-run screen: the four lines of text, 42 glyphs for a 5-second run.
void BM_GameEndScreenFrame(benchmark::State& state) {
  const GlApi savedGl = glApi;
  glApi = nullGl();
  {
    QuietPlatform platform;
    InitFrameworkGlobals();
    MarkFrameworkGlobals();
    qv_main_Drovex* game = new qv_main_Drovex();
    game->CreateAppDevice();
    hostApp->PerformCreate();
    installFontLikeImage();
    game->dead = 1;
    game->runTime = 5000;

    for (int i = 0; i < kWarmUpFrames; ++i) hostApp->PerformRender();
    const uint64_t allocationsBefore = allocationCount;
    for (auto _ : state) hostApp->PerformRender();
    const uint64_t allocations = allocationCount - allocationsBefore;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    InitFrameworkGlobals();
  }
  glApi = savedGl;
}
BENCHMARK(BM_GameEndScreenFrame);

}  // namespace

BENCHMARK_MAIN();
