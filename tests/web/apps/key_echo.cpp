// Test application for the browser: writes one line per host key that goes down or up and per
// typed character, as the input device reports them to an update, so a test can check the page's
// keys against the desktop's host key numbers. Lines: "down 37", "up 37", "char 97". Joystick
// buttons are keys 256 and up; the joystick's sticks write a line whenever they move, stick 0's
// x, y and z then stick 1's as JoystickX, JoystickY and JoystickZ answer them:
// "sticks 0.50 -0.25 0.00 0.00 0.00 0.00".
#include "framework/app.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "host/input.h"
#include "host/program_entry.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kUpdateRate = 60;
constexpr int kFirstKey = 1;
constexpr int kStickValues = 6;  // x, y and z of two sticks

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
    float sticks[kStickValues];
    for (int stick = 0; stick < 2; ++stick) {
      // Adding 0 turns a negated zero into a plain one, which prints as 0.00.
      sticks[stick * 3] = inputDevice->JoystickX(stick) + 0.0f;
      sticks[stick * 3 + 1] = inputDevice->JoystickY(stick) + 0.0f;
      sticks[stick * 3 + 2] = inputDevice->JoystickZ(stick) + 0.0f;
    }
    if (!std::equal(sticks, sticks + kStickValues, lastSticks)) {
      std::printf("sticks %.2f %.2f %.2f %.2f %.2f %.2f\n", sticks[0], sticks[1], sticks[2],
                  sticks[3], sticks[4], sticks[5]);
      std::copy(sticks, sticks + kStickValues, lastSticks);
    }
    return 0;
  }

  int OnRender() override {
    qv_graphics_ClearScreen(0, 0, 0);
    return 0;
  }

  bool wasDown[kInputKeyCount] = {};
  float lastSticks[kStickValues] = {};
};

}  // namespace

int AppMain() {
  (new KeyEchoApp)->CreateAppDevice();
  return 0;
}
