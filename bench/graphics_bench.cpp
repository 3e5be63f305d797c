// Graphics device: CPU cost of submitting primitives (rectangles with a colour change before each,
// under the identity and under a rotation; textured quads cut from one surface) with OpenGL
// replaced by a table of empty functions, and the same frame on the real driver when a display is
// there. Each benchmark also counts heap allocations made during its frames.
#include "bench/support/allocation_counter.h"
#include "bench/support/null_gl.h"
#include "host/gl_api.h"
#include "host/graphics_device.h"
#include "host/surface.h"
#include "tests/support/test_window.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// Primitives per measured frame: many batches, so the flush cost is part of the figure.
constexpr int kPrimitivesPerFrame = 10000;

gxtkGraphics* newDevice() {
  gxtkGraphics* device = new gxtkGraphics;
  device->width = kWindowWidth;
  device->height = kWindowHeight;
  return device;
}

// The framework's calls for one rectangle: a colour, then the rectangle, both virtual.
inline void drawColouredRects(gxtkGraphics* device) {
  for (int i = 0; i < kPrimitivesPerFrame; ++i) {
    float shade = static_cast<float>(i & 255);
    device->SetColor(shade, 255 - shade, 128);
    device->DrawRect(static_cast<float>(i % 600), static_cast<float>(i % 440), 32, 32);
  }
}

void setMatrix(gxtkGraphics* device, bool rotated) {
  if (rotated) {
    const float angle = 0.3f;
    device->SetMatrix(std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 320,
                      240);
  } else {
    device->SetMatrix(1, 0, 0, 1, 0, 0);
  }
}

void reportFrames(benchmark::State& state, uint64_t allocations) {
  state.SetItemsProcessed(state.iterations() * kPrimitivesPerFrame);
  double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / frames);
}

// Arg 0: identity matrix; arg 1: a rotation.
void BM_RectsWithColourChange(benchmark::State& state) {
  ScopedNullGl nullGl;
  gxtkGraphics* device = newDevice();
  benchmark::DoNotOptimize(device);  // keeps the calls virtual, as the framework makes them
  device->SetAlpha(1);
  setMatrix(device, state.range(0) != 0);
  uint64_t allocations = 0;
  for (auto _ : state) {
    uint64_t before = AllocationCount();
    device->BeginRender();
    drawColouredRects(device);
    device->EndRender();
    allocations += AllocationCount() - before;
  }
  reportFrames(state, allocations);
  state.SetLabel(state.range(0) != 0 ? "rotated" : "identity");
}
BENCHMARK(BM_RectsWithColourChange)->Arg(0)->Arg(1);

void BM_TexturedQuads(benchmark::State& state) {
  ScopedNullGl nullGl;
  gxtkGraphics* device = newDevice();
  benchmark::DoNotOptimize(device);
  gxtkSurface* strip = new gxtkSurface(1, 768, 16, 1.0f / 1024, 1.0f / 16);
  device->SetColor(255, 255, 255);
  device->SetAlpha(1);
  device->SetMatrix(1, 0, 0, 1, 0, 0);
  uint64_t allocations = 0;
  for (auto _ : state) {
    uint64_t before = AllocationCount();
    device->BeginRender();
    for (int i = 0; i < kPrimitivesPerFrame; ++i) {
      int frame = i % 96;  // a font strip of 96 cells of 8 x 16
      device->DrawSurfaceRect(strip, static_cast<float>(i % 600), static_cast<float>(i % 440),
                              frame * 8, 0, 8, 16);
    }
    device->EndRender();
    allocations += AllocationCount() - before;
  }
  reportFrames(state, allocations);
  strip->texture = 0;  // the name was never a real texture
}
BENCHMARK(BM_TexturedQuads);

// The same rectangle frame on the real driver (software rendering here), including rasterising;
// reading one pixel back waits for the frame to finish. Wall time, since the driver rasterises
// on threads of its own; its allocations are counted too.
void BM_RectsOnRealContext(benchmark::State& state) {
  TestWindow window;
  if (!window.Open()) {
    state.SkipWithError(("no window: " + window.Failure()).c_str());
    return;
  }
  gxtkGraphics* device = newDevice();
  benchmark::DoNotOptimize(device);
  device->width = window.FramebufferWidth();
  device->height = window.FramebufferHeight();
  device->SetAlpha(1);
  device->SetMatrix(1, 0, 0, 1, 0, 0);
  uint64_t allocations = 0;
  for (auto _ : state) {
    uint64_t before = AllocationCount();
    device->BeginRender();
    device->Clear(0, 0, 0);
    drawColouredRects(device);
    device->EndRender();
    allocations += AllocationCount() - before;
    benchmark::DoNotOptimize(window.ReadPixel(0, 0));
  }
  reportFrames(state, allocations);
}
BENCHMARK(BM_RectsOnRealContext)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
