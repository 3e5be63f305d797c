// Test application: writes "suspend" and "resume" on standard output as the window loses and
// regains the focus, updates at 60 per second and closes its window when Escape is pressed.
#include "framework/app.h"
#include "framework/framework_roots.h"
#include "host/input.h"
#include "host/platform.h"
#include "host/program_entry.h"

#include <cstdio>

namespace {

constexpr int kEscapeKey = 27;

class ActivationLogApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  int OnUpdate() override {
    if (inputDevice->KeyHitCount(kEscapeKey) > 0) RequestWindowClose();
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
};

}  // namespace

int AppMain() {
  (new ActivationLogApp)->CreateAppDevice();
  return 0;
}
