// Test application for the browser: writes "suspend" and "resume" as the page loses and regains
// activation, and "updates N" at each frame that N updates came ahead of, so a test can see a
// burst of catch-up updates.
#include "framework/app.h"
#include "framework/graphics_context.h"
#include "host/program_entry.h"

#include <cstdio>

namespace {

constexpr int kUpdateRate = 60;

class ActivationEchoApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    return 0;
  }
  int OnUpdate() override {
    updatesSinceRender += 1;
    return 0;
  }
  int OnRender() override {
    std::printf("updates %d\n", updatesSinceRender);
    updatesSinceRender = 0;
    qv_graphics_ClearScreen(0, 0, 0);
    return 0;
  }
  int OnSuspend() override {
    std::puts("suspend");
    return 0;
  }
  int OnResume() override {
    std::puts("resume");
    return 0;
  }

  int updatesSinceRender = 0;
};

}  // namespace

int AppMain() {
  (new ActivationEchoApp)->CreateAppDevice();
  return 0;
}
