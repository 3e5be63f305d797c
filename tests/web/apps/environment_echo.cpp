// Test application for the browser: writes the value of HURLBANE_ECHO in its environment when it
// starts ("HURLBANE_ECHO=value", or "HURLBANE_ECHO unset"). Its page is built to take its
// environment from its address, as measurement and test pages may.
#include "framework/app.h"
#include "framework/graphics_context.h"
#include "host/program_entry.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kUpdateRate = 60;

class EnvironmentEchoApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    const char* value = std::getenv("HURLBANE_ECHO");
    if (value != nullptr) {
      std::printf("HURLBANE_ECHO=%s\n", value);
    } else {
      std::printf("HURLBANE_ECHO unset\n");
    }
    return 0;
  }

  int OnRender() override {
    qv_graphics_ClearScreen(0, 0, 0);
    return 0;
  }
};

}  // namespace

int AppMain() {
  (new EnvironmentEchoApp)->CreateAppDevice();
  return 0;
}
