// CPU cost of drawing image frames and text glyphs through the framework into the real device,
// with OpenGL replaced by a table of empty functions: the framework's bookkeeping, the matrix
// sync and the device's batching, without a driver. Items are frames or glyphs drawn.
#include "bench/support/font_like_image.h"
#include "bench/support/null_gl.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/text.h"
#include "host/gl_api.h"
#include "host/graphics_device.h"
#include "host/program_entry.h"
#include "host/surface.h"

#include <benchmark/benchmark.h>

namespace {

// A drawing context on the real device over the null OpenGL, in graphicsContext.
struct Scene {
  Scene() {
    InitFrameworkGlobals();
    device = new gxtkGraphics;
    device->width = 640;
    device->height = 480;
    context = new qv_graphics_GraphicsContext;
    context->device = device;
    graphicsContext = context;
    font = InstallFontLikeImage();
  }
  ~Scene() { InitFrameworkGlobals(); }
  void BeginFrame() {
    device->BeginRender();
    qv_graphics_BeginRender();
  }
  void EndFrame() {
    qv_graphics_EndRender();
    device->EndRender();
  }

  ScopedNullGl nullGl;  // first: in place before the device exists, restored after the rest
  gxtkGraphics* device;
  qv_graphics_GraphicsContext* context;
  qv_graphics_Image* font;
};

constexpr int kDrawsPerFrame = 1000;

void BM_DrawImageIdentity(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.BeginFrame();
    for (int i = 0; i < kDrawsPerFrame; ++i) {
      qv_graphics_DrawImage(scene.font, i % 96, float(i % 600), float(i % 400));
    }
    scene.EndFrame();
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_DrawImageIdentity);

// Under a rotation every frame pushes, transforms, sends and pops the matrix.
void BM_DrawImageRotated(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    scene.BeginFrame();
    qv_graphics_SetMatrix(0.8f, 0.6f, -0.6f, 0.8f, 320, 240);
    for (int i = 0; i < kDrawsPerFrame; ++i) {
      qv_graphics_DrawImage(scene.font, i % 96, float(i % 600), float(i % 400));
    }
    scene.EndFrame();
  }
  state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_DrawImageRotated);

// Text of the length of the game's longest line; items are glyphs.
void BM_DrawText(benchmark::State& state) {
  Scene scene;
  const String line = String::FromChars("PRESS R TO RETRY - YOU LASTED 123.45 SECONDS");
  constexpr int kLinesPerFrame = 25;
  for (auto _ : state) {
    scene.BeginFrame();
    for (int i = 0; i < kLinesPerFrame; ++i) {
      qv_graphics_DrawText(line, 320, float(i * 16), 0.5f, 0);
    }
    scene.EndFrame();
  }
  state.SetItemsProcessed(state.iterations() * kLinesPerFrame * line.Length());
}
BENCHMARK(BM_DrawText);

}  // namespace

BENCHMARK_MAIN();
