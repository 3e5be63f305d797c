// TrueType text: CPU cost of drawing and measuring text in DejaVu Sans (the system's
// fonts-dejavu-core) through the framework into the real device, with OpenGL replaced by a table
// of empty functions. A frame is 100 lines of 41 characters, 4,100 glyphs, every glyph baked
// before the timing starts; each benchmark counts the heap allocations its frames make (0 is the
// rule for drawing). Items are glyphs.
#include "bench/support/allocation_counter.h"
#include "bench/support/null_gl.h"
#include "framework/font.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "host/graphics_device.h"
#include "host/program_entry.h"
#include "host/truetype_font.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPixelSize = 16;
constexpr int kLines = 100;
constexpr float kLineSpacing = 4;
// The line of the default-font stress scene, with lower case and a kerned pair (AV, To) added in
// place of capitals of the same count.
constexpr char16_t kLine[] = u"The quick brown fox jumps AVer To 0123456";

struct Scene {
  Scene() {
    InitFrameworkGlobals();
    device = new gxtkGraphics;
    device->width = 640;
    device->height = 480;
    qv_graphics_GraphicsContext* context = new qv_graphics_GraphicsContext;
    context->device = device;
    graphicsContext = context;
    std::ifstream in(kFontFile, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    gxtkFont* face = MakeTrueTypeFont(std::move(bytes), kPixelSize, nullptr);
    if (face != nullptr) {
      font = new qv_graphics_Font;
      font->face = face;
    }
    line = String::FromWide(kLine);
  }
  ~Scene() { InitFrameworkGlobals(); }

  void Frame() {
    device->BeginRender();
    qv_graphics_BeginRender();
    for (int k = 0; k < kLines; ++k) {
      qv_graphics_DrawFontText(font, line, 0, static_cast<float>(k) * kLineSpacing, 0, 0);
    }
    qv_graphics_EndRender();
    device->EndRender();
  }

  ScopedNullGl nullGl;  // first: in place before the device exists, restored after the rest
  gxtkGraphics* device;
  qv_graphics_Font* font = nullptr;
  String line;
};

void report(benchmark::State& state, uint64_t allocations, int glyphsPerFrame) {
  state.SetItemsProcessed(state.iterations() * glyphsPerFrame);
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_DrawFontText(benchmark::State& state) {
  Scene scene;
  if (scene.font == nullptr) {
    state.SkipWithError("DejaVu Sans missing: scripts/setup installs fonts-dejavu-core");
    return;
  }
  scene.Frame();  // bakes every glyph
  uint64_t allocations = 0;
  for (auto _ : state) {
    uint64_t before = AllocationCount();
    scene.Frame();
    allocations += AllocationCount() - before;
  }
  report(state, allocations, kLines * scene.line.Length());
}
BENCHMARK(BM_DrawFontText);

void BM_MeasureFontText(benchmark::State& state) {
  Scene scene;
  if (scene.font == nullptr) {
    state.SkipWithError("DejaVu Sans missing: scripts/setup installs fonts-dejavu-core");
    return;
  }
  qv_graphics_MeasureFontText(scene.font, scene.line);
  uint64_t allocations = 0;
  int width = 0;
  for (auto _ : state) {
    uint64_t before = AllocationCount();
    for (int k = 0; k < kLines; ++k)
      width += qv_graphics_MeasureFontText(scene.font, scene.line).width;
    allocations += AllocationCount() - before;
  }
  benchmark::DoNotOptimize(width);
  report(state, allocations, kLines * scene.line.Length());
}
BENCHMARK(BM_MeasureFontText);

}  // namespace

BENCHMARK_MAIN();
