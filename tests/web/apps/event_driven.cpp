// Test application for the browser: an update rate of 0, so the main loop renders once and then
// waits for the page's next event before it renders again. Writes "render N" at each render.
#include "framework/app.h"
#include "framework/graphics_context.h"
#include "host/program_entry.h"

#include <cstdio>

namespace {

class EventDrivenApp : public qv_app_App {
 public:
  int OnRender() override {
    renders += 1;
    std::printf("render %d\n", renders);
    qv_graphics_ClearScreen(0, 0, 0);
    return 0;
  }

  int renders = 0;
};

}  // namespace

int AppMain() {
  (new EventDrivenApp)->CreateAppDevice();
  return 0;
}
