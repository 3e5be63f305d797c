// Shape and sprite throughput through the whole program: the framework, the graphics device, the
// host main loop and the window. A fixed scene moving a little every frame is drawn for STRESS_F
// frames (300 by default) as fast as the loop goes, then one line is printed and the window closed.
//
// STRESS=sprites (default): STRESS_N (10000) frames of the default font, each turned and scaled
// about its centre by qv_graphics_DrawImage. STRESS=circles: STRESS_N (5000) filled circles of
// radius 4 to 15. STRESS=lines: STRESS_N (10000) lines 3 pixels wide. Output, for example:
//   frames=300 scene=sprites items_per_frame=10000 seconds=3.412 fps=87.9
// seconds runs from the start of the first frame's render to the start of the render after the
// last frame, so it holds every frame's swap, collector steps and loop passes too.
//
// Run from the folder that holds data/ (the font), on the virtual display:
//   xvfb-run -a -s "-screen 0 1024x768x24" env ALSOFT_DRIVERS=null build/shapes_stress
#include "framework/app.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/shapes.h"
#include "host/platform.h"
#include "host/program_entry.h"
#include "runtime/string.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// Far above any reachable frame rate, so every pass of the main loop finds updates due and never
// sleeps; the catch-up limit keeps it to a few empty updates per rendered frame.
constexpr int kUpdateRate = 100000;
constexpr int kDefaultFrames = 300;
constexpr int kDefaultSprites = 10000;
constexpr int kDefaultCircles = 5000;
constexpr int kDefaultLines = 10000;
constexpr int kFontFrames = 96;  // the default font's strip: 96 cells with a 1-pixel border
constexpr int kRangeX = 640, kRangeY = 480;
constexpr int kStepX = 37, kStepY = 53;          // spread of item i
constexpr int kFrameStepX = 3, kFrameStepY = 2;  // motion per frame
constexpr float kDegree = 0.0174533f;

enum class Scene { Sprites, Circles, Lines };

int envCount(const char* name, int fallback) {
  const char* text = std::getenv(name);
  int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

class ShapesStressApp : public qv_app_App {
 public:
  ShapesStressApp() {
    const char* name = std::getenv("STRESS");
    scene = Scene::Sprites;
    sceneName = "sprites";
    int fallback = kDefaultSprites;
    if (name != nullptr && std::strcmp(name, "circles") == 0) {
      scene = Scene::Circles;
      sceneName = "circles";
      fallback = kDefaultCircles;
    } else if (name != nullptr && std::strcmp(name, "lines") == 0) {
      scene = Scene::Lines;
      sceneName = "lines";
      fallback = kDefaultLines;
    }
    frameLimit = envCount("STRESS_F", kDefaultFrames);
    count = envCount("STRESS_N", fallback);
  }

  void mark_children() override { gc_shade(glyphs); }

  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    glyphs = qv_graphics_LoadImage(String::FromChars("vexo_font.png"), kFontFrames,
                                   qv_graphics_Image::PadX | qv_graphics_Image::CenterHandle);
    if (glyphs == nullptr) {
      std::puts("data/vexo_font.png did not load: run from the folder that holds data/");
      RequestWindowClose();
    }
    return 0;
  }

  int OnRender() override {
    Clock::time_point now = Clock::now();
    if (frame == 0)
      start = now;
    if (frame == frameLimit) {
      double seconds = std::chrono::duration<double>(now - start).count();
      std::printf("frames=%d scene=%s items_per_frame=%d seconds=%.3f fps=%.1f\n", frameLimit,
                  sceneName, count, seconds, frameLimit / seconds);
      RequestWindowClose();
    }
    if (frame >= frameLimit || glyphs == nullptr)
      return 0;
    qv_graphics_ClearScreen(0, 0, 0);
    for (int i = 0; i < count; ++i) {
      float x = static_cast<float>((i * kStepX + frame * kFrameStepX) % kRangeX);
      float y = static_cast<float>((i * kStepY + frame * kFrameStepY) % kRangeY);
      switch (scene) {
        case Scene::Sprites: {
          float rotation = static_cast<float>((i + frame) % 360) * kDegree;
          float scale = 1 + static_cast<float>(i % 4) * 0.5f;
          qv_graphics_DrawImage(glyphs, i % kFontFrames, x, y, rotation, scale, scale);
          break;
        }
        case Scene::Circles:
          qv_graphics_SetColor(static_cast<float>(i % 256), 128, 255);
          qv_graphics_DrawCircle(x, y, static_cast<float>(4 + i % 12));
          break;
        case Scene::Lines:
          qv_graphics_DrawLine(x, y, x + static_cast<float>(i % 40) - 20, y + 15, 3);
          break;
      }
    }
    frame += 1;
    return 0;
  }

  Scene scene;
  const char* sceneName;
  int frameLimit = kDefaultFrames;
  int count = kDefaultSprites;
  int frame = 0;
  gc_ptr<qv_graphics_Image> glyphs;
  Clock::time_point start;
};

}  // namespace

int AppMain() {
  (new ShapesStressApp)->CreateAppDevice();
  return 0;
}
