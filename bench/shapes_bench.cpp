// Shapes and turned sprites through the framework into the real device: filled circles, circle
// outlines, lines with a width and turned, scaled image frames, first with OpenGL replaced by a
// table of empty functions (the framework's and the device's CPU work), then on the real driver
// when a display is there (software rendering here; a frame ends by reading one pixel back).
// Items are shapes or sprites; each benchmark also counts heap allocations made during its frames.
#include "bench/support/allocation_counter.h"
#include "bench/support/null_gl.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/shapes.h"
#include "host/gl_api.h"
#include "host/graphics_device.h"
#include "host/program_entry.h"
#include "host/surface.h"
#include "tests/support/test_window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kWindowWidth = 640;
constexpr int kWindowHeight = 480;
// The figures the closing note asks for: 5,000 filled circles and 10,000 turned, scaled sprites a
// frame; the outlines and lines sit between them.
constexpr int kCircles = 5000;
constexpr int kOutlines = 2000;
constexpr int kLines = 10000;
constexpr int kSprites = 10000;
constexpr int kSpriteSide = 16;  // pixels of the one-frame sprite image

// A drawing context on the real device, in graphicsContext, with a 16 x 16 one-frame image whose
// handle is at its centre. With a window, the image's texture is a real one.
struct Scene {
  explicit Scene(TestWindow* window) {
    InitFrameworkGlobals();
    device = new gxtkGraphics;
    device->width = window != nullptr ? window->FramebufferWidth() : kWindowWidth;
    device->height = window != nullptr ? window->FramebufferHeight() : kWindowHeight;
    qv_graphics_GraphicsContext* context = new qv_graphics_GraphicsContext;
    context->device = device;
    graphicsContext = context;
    sprite = new qv_graphics_Image;
    sprite->surface = new gxtkSurface(MakeTexture(), kSpriteSide, kSpriteSide, 1.0f / kSpriteSide,
                                      1.0f / kSpriteSide);
    sprite->width = kSpriteSide;
    sprite->height = kSpriteSide;
    sprite->frames = Array<qv_graphics_Frame*>(1);
    sprite->frames.Set(0, new qv_graphics_Frame);
    sprite->ApplyFlags(qv_graphics_Image::CenterHandle);
    context->defaultFont = sprite;  // a root for the image while the scene lasts
  }
  ~Scene() { InitFrameworkGlobals(); }

  // An opaque white texture, made through glApi (the empty table hands out a name).
  static unsigned MakeTexture() {
    std::vector<uint8_t> white(kSpriteSide * kSpriteSide * 4, 255);
    unsigned texture = 0;
    glApi.GenTextures(1, &texture);
    glApi.BindTexture(kGlTexture2D, texture);
    glApi.TexParameteri(kGlTexture2D, kGlTextureMinFilter, kGlLinear);
    glApi.TexParameteri(kGlTexture2D, kGlTextureMagFilter, kGlLinear);
    glApi.TexImage2D(kGlTexture2D, 0, kGlRgba, kSpriteSide, kSpriteSide, 0, kGlRgba,
                     kGlUnsignedByte, white.data());
    return texture;
  }

  void BeginFrame() {
    device->BeginRender();
    qv_graphics_BeginRender();
  }
  void EndFrame() {
    qv_graphics_EndRender();
    device->EndRender();
  }

  gxtkGraphics* device;
  qv_graphics_Image* sprite;
};

// ---- The frames measured: each draws count items spread over the window ----

float spreadX(int i) {
  return static_cast<float>((i * 37) % kWindowWidth);
}
float spreadY(int i) {
  return static_cast<float>((i * 53) % kWindowHeight);
}

void drawCircles(int count) {
  for (int i = 0; i < count; ++i) {
    qv_graphics_SetColor(static_cast<float>(i & 255), 128, 255);
    qv_graphics_DrawCircle(spreadX(i), spreadY(i), static_cast<float>(4 + i % 12));
  }
}

void drawOutlines(int count) {
  for (int i = 0; i < count; ++i) {
    qv_graphics_DrawCircleOutline(spreadX(i), spreadY(i), static_cast<float>(4 + i % 12));
  }
}

void drawLines(int count) {
  for (int i = 0; i < count; ++i) {
    float x = spreadX(i), y = spreadY(i);
    qv_graphics_DrawLine(x, y, x + static_cast<float>(i % 40) - 20, y + 15, 3);
  }
}

void drawSprites(Scene& scene, int count) {
  for (int i = 0; i < count; ++i) {
    float rotation = static_cast<float>(i % 360) * 0.0174533f;
    float scale = 0.5f + static_cast<float>(i % 8) * 0.25f;
    qv_graphics_DrawImage(scene.sprite, 0, spreadX(i), spreadY(i), rotation, scale, scale);
  }
}

enum class Shape { Circles, Outlines, Lines, Sprites };

int itemsOf(Shape shape) {
  switch (shape) {
    case Shape::Circles:
      return kCircles;
    case Shape::Outlines:
      return kOutlines;
    case Shape::Lines:
      return kLines;
    case Shape::Sprites:
      return kSprites;
  }
  return 0;
}

void drawFrame(Scene& scene, Shape shape) {
  int count = itemsOf(shape);
  switch (shape) {
    case Shape::Circles:
      drawCircles(count);
      break;
    case Shape::Outlines:
      drawOutlines(count);
      break;
    case Shape::Lines:
      drawLines(count);
      break;
    case Shape::Sprites:
      drawSprites(scene, count);
      break;
  }
}

void report(benchmark::State& state, Shape shape, uint64_t allocations) {
  state.SetItemsProcessed(state.iterations() * itemsOf(shape));
  double frames = static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations) / frames);
  state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

void BM_Shapes(benchmark::State& state, Shape shape) {
  ScopedNullGl nullGl;  // first: in place before the scene's texture is made
  Scene scene(nullptr);
  uint64_t allocations = 0;
  for (auto _ : state) {
    uint64_t before = AllocationCount();
    scene.BeginFrame();
    drawFrame(scene, shape);
    scene.EndFrame();
    allocations += AllocationCount() - before;
  }
  report(state, shape, allocations);
}
BENCHMARK_CAPTURE(BM_Shapes, FilledCircles, Shape::Circles);
BENCHMARK_CAPTURE(BM_Shapes, CircleOutlines, Shape::Outlines);
BENCHMARK_CAPTURE(BM_Shapes, LinesThreeWide, Shape::Lines);
BENCHMARK_CAPTURE(BM_Shapes, TurnedScaledSprites, Shape::Sprites);

// The same frames on the real driver, rasterising included: wall time, since the driver rasterises
// on threads of its own.
void BM_ShapesOnRealContext(benchmark::State& state, Shape shape) {
  TestWindow window;
  if (!window.Open()) {
    state.SkipWithError(("no window: " + window.Failure()).c_str());
    return;
  }
  Scene scene(&window);
  uint64_t allocations = 0;
  for (auto _ : state) {
    uint64_t before = AllocationCount();
    scene.BeginFrame();
    qv_graphics_ClearScreen(0, 0, 0);
    drawFrame(scene, shape);
    scene.EndFrame();
    allocations += AllocationCount() - before;
    benchmark::DoNotOptimize(window.ReadPixel(0, 0));
  }
  report(state, shape, allocations);
}
BENCHMARK_CAPTURE(BM_ShapesOnRealContext, FilledCircles, Shape::Circles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ShapesOnRealContext, LinesThreeWide, Shape::Lines)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ShapesOnRealContext, TurnedScaledSprites, Shape::Sprites)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
