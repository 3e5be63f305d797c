// A small application on the engine, built the way a project outside this repository builds one.
// It reports what it was given and closes its own window after a few frames:
//   title: <the window title its build chose>
//   size: <width> x <height>       the graphics device's size at the first frame
//   font: loaded | missing         the default font from its data/
//   asset: loaded | missing        its own data/marker.png
// Its exit code is the program entry's: 0 once the window has closed. A page (the web build) keeps
// drawing until the visitor leaves, so that its pictures can be read.
#include <hurlbane/hurlbane.h>

#include "host/app_window.h"  // read only, to report the title its build chose

#include <cstdio>

namespace {

constexpr int kUpdateRate = 60;
// Enough frames for the window to have its size and show a drawing; few enough to end at once.
#ifndef __EMSCRIPTEN__
constexpr int kFramesBeforeClosing = 10;
#endif

class Consumer : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    std::printf("title: %s\n", appWindow.title);
    // With no font loaded, text measures 0 x 0; the app device has made the default font current.
    const bool fontLoaded = qv_graphics_MeasureText(String::FromChars("A")).height > 0;
    std::printf("font: %s\n", fontLoaded ? "loaded" : "missing");
    marker = qv_graphics_LoadImage(String::FromChars("marker.png"), 1, 0);
    std::printf("asset: %s\n", marker.get() != nullptr ? "loaded" : "missing");
    std::fflush(stdout);
    return 0;
  }
  int OnRender() override {
    if (frames == 0) {
      std::printf("size: %d x %d\n", qv_graphics_DeviceWidth(), qv_graphics_DeviceHeight());
      std::fflush(stdout);
    }
    qv_graphics_ClearScreen(0, 0, 0);
    if (marker.get() != nullptr) qv_graphics_DrawImage(marker.get(), 0, 10, 10);
    qv_graphics_DrawText(String::FromChars("CONSUMER"), 10, 30, 0, 0);
    frames += 1;
#ifndef __EMSCRIPTEN__
    if (frames >= kFramesBeforeClosing) qv_app_Quit();
#endif
    return 0;
  }
  void mark_children() override { gc_shade(marker.get()); }

 private:
  gc_ptr<qv_graphics_Image> marker;
  int frames = 0;
};

}  // namespace

int AppMain() {
  (new Consumer)->CreateAppDevice();
  return 0;
}
