// Drawing throughput through the whole program: the framework, the graphics device, the host main
// loop and the window. A fixed scene is drawn for STRESS_F frames (300 by default) as fast as the
// loop goes, then one line is printed and the window closed.
//
// STRESS=rects (default): STRESS_N (20000) 4 x 4 rectangles per frame, each with its own colour,
// moving a little every frame. STRESS=text: STRESS_N (100) lines of 41 characters in the default
// font, line k at (0, 4 k). STRESS=truetype: the same lines in the TrueType font
// data/DejaVuSans.ttf (or data/<STRESS_FONT>) at 16 pixels. Output, for example:
//   frames=300 rects_per_frame=20000 seconds=3.412 fps=87.9
// seconds runs from the start of the first frame's render to the start of the render after the
// last frame, so it holds every frame's swap, collector steps and loop passes too.
//
// Run from the folder that holds data/ (the font), on the virtual display:
//   xvfb-run -a -s "-screen 0 1024x768x24" env ALSOFT_DRIVERS=null build-release/stress
#include "framework/app.h"
#include "framework/font.h"
#include "framework/graphics_context.h"
#include "framework/text.h"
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
constexpr int kDefaultRects = 20000;
constexpr int kDefaultLines = 100;
constexpr float kRectSide = 4;
// Rectangles wander over the 640 x 480 window, kept 4 pixels inside its right and bottom edges.
constexpr int kRectRangeX = 636;
constexpr int kRectRangeY = 476;
constexpr int kRectStepX = 37, kRectStepY = 53;      // spread of rectangle i
constexpr int kFrameStepX = 3, kFrameStepY = 2;      // motion per frame
constexpr int kGreenSpread = 7;
constexpr float kLineSpacing = 4;
constexpr char kTextLine[] = "THE QUICK BROWN FOX JUMPS OVER 0123456789";
constexpr char kDefaultTrueTypeFont[] = "DejaVuSans.ttf";
constexpr int kTrueTypePixels = 16;

int envCount(const char* name, int fallback) {
  const char* text = std::getenv(name);
  int value = text != nullptr ? std::atoi(text) : 0;
  return value > 0 ? value : fallback;
}

class StressApp : public qv_app_App {
 public:
  StressApp() {
    const char* scene = std::getenv("STRESS");
    trueType = scene != nullptr && std::strcmp(scene, "truetype") == 0;
    text = trueType || (scene != nullptr && std::strcmp(scene, "text") == 0);
    frameLimit = envCount("STRESS_F", kDefaultFrames);
    count = envCount("STRESS_N", text ? kDefaultLines : kDefaultRects);
    line = String::FromChars(kTextLine);
  }

  void mark_children() override { gc_shade(font); }

  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    if (trueType) {
      const char* name = std::getenv("STRESS_FONT");
      font = qv_graphics_LoadFont(String::FromChars(name != nullptr ? name : kDefaultTrueTypeFont),
                                  kTrueTypePixels);
    }
    return 0;
  }

  int OnRender() override {
    Clock::time_point now = Clock::now();
    if (frame == 0) start = now;
    if (frame == frameLimit) {
      Report(std::chrono::duration<double>(now - start).count());
      RequestWindowClose();
    }
    if (frame >= frameLimit) return 0;
    qv_graphics_ClearScreen(0, 0, 0);
    if (text) {
      DrawLines();
    } else {
      DrawRects();
    }
    frame += 1;
    return 0;
  }

  void DrawRects() {
    for (int i = 0; i < count; ++i) {
      qv_graphics_SetColor(static_cast<float>(i % 256), static_cast<float>(i * kGreenSpread % 256),
                           255);
      float x = static_cast<float>((i * kRectStepX + frame * kFrameStepX) % kRectRangeX);
      float y = static_cast<float>((i * kRectStepY + frame * kFrameStepY) % kRectRangeY);
      qv_graphics_DrawRect(x, y, kRectSide, kRectSide);
    }
  }

  void DrawLines() {
    for (int k = 0; k < count; ++k) {
      if (trueType) {
        qv_graphics_DrawFontText(font, line, 0, static_cast<float>(k) * kLineSpacing, 0, 0);
      } else {
        qv_graphics_DrawText(line, 0, static_cast<float>(k) * kLineSpacing, 0, 0);
      }
    }
  }

  void Report(double seconds) {
    if (text) {
      std::printf("frames=%d glyphs_per_frame=%d seconds=%.3f fps=%.1f\n", frameLimit,
                  count * line.Length(), seconds, frameLimit / seconds);
    } else {
      std::printf("frames=%d rects_per_frame=%d seconds=%.3f fps=%.1f\n", frameLimit, count,
                  seconds, frameLimit / seconds);
    }
  }

  bool text = false;
  bool trueType = false;
  gc_ptr<qv_graphics_Font> font;  // STRESS=truetype only; null when its file is missing
  int frameLimit = kDefaultFrames;
  int count = kDefaultRects;
  int frame = 0;
  String line;  // a counted value, not a collected reference
  Clock::time_point start;
};

}  // namespace

int AppMain() {
  (new StressApp)->CreateAppDevice();
  return 0;
}
