// Test application for the browser: writes one line per host key that goes down or up and per
// typed character, as the input device reports them to an update, so a test can check the page's
// keys against the desktop's host key numbers. Lines: "down 37", "up 37", "char 97".
#include "framework/app.h"
#include "framework/graphics_context.h"
#include "host/input.h"
#include "host/program_entry.h"
#include "runtime/framework_roots.h"

#include <cstdio>

namespace {

constexpr int kUpdateRate = 60;
constexpr int kFirstKey = 1;

class KeyEchoApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    return 0;
  }

  int OnUpdate() override {
    for (int key = kFirstKey; key < kInputKeyCount; ++key) {
      bool down = inputDevice->IsKeyDown(key) != 0;
      if (down != wasDown[key]) std::printf("%s %d\n", down ? "down" : "up", key);
      wasDown[key] = down;
    }
    for (int code = inputDevice->NextChar(); code != 0; code = inputDevice->NextChar()) {
      std::printf("char %d\n", code);
    }
    return 0;
  }

  int OnRender() override {
    qv_graphics_ClearScreen(0, 0, 0);
    return 0;
  }

  bool wasDown[kInputKeyCount] = {};
};

}  // namespace

int AppMain() {
  (new KeyEchoApp)->CreateAppDevice();
  return 0;
}
