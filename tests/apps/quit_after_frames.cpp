// Test application: updates at 60 per second, draws nothing and closes its own window after
// HURLBANE_QUIT_AFTER_FRAMES rendered frames (unset or 0: never), or when Escape is pressed.
#include "framework/app.h"
#include "framework/framework_roots.h"
#include "host/input.h"
#include "host/platform.h"
#include "host/program_entry.h"

#include <cstdlib>

namespace {

constexpr int kEscapeKey = 27;

class QuitAfterFramesApp : public qv_app_App {
 public:
  QuitAfterFramesApp() {
    const char* limit = std::getenv("HURLBANE_QUIT_AFTER_FRAMES");
    frameLimit = limit != nullptr ? std::atoi(limit) : 0;
  }
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  int OnUpdate() override {
    if (inputDevice->KeyHitCount(kEscapeKey) > 0) RequestWindowClose();
    return 0;
  }
  int OnRender() override {
    frames += 1;
    if (frameLimit > 0 && frames >= frameLimit) RequestWindowClose();
    return 0;
  }

  int frameLimit = 0;
  int frames = 0;
};

}  // namespace

int AppMain() {
  (new QuitAfterFramesApp)->CreateAppDevice();
  return 0;
}
