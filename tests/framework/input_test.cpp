// The application-facing input functions on the real main loop, fed by the scripted platform's
// window events: the named key numbers against the window's keys, hits seen in OnUpdate and never
// in OnRender, typed characters in order, and the mouse and joystick as of the last update.
#include "framework/input.h"

#include "framework/keys.h"
#include "tests/framework/app_fixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kUpdateRate = 60;
constexpr double kEventSpacing = 0.05;  // seconds between scripted events: several updates apart

// Runs the given code in its hooks.
class ProbeApp : public qv_app_App {
 public:
  int OnCreate() override { return qv_app_SetUpdateRate(kUpdateRate); }
  int OnUpdate() override {
    if (onUpdate) onUpdate();
    return 0;
  }
  int OnRender() override {
    if (onRender) onRender();
    return 0;
  }

  std::function<void()> onUpdate;
  std::function<void()> onRender;
};

class InputFunctions : public RunningAppTest {
 protected:
  void SetUp() override {
    RunningAppTest::SetUp();
    app = new ProbeApp;
    Create(app);
  }

  ProbeApp* app = nullptr;
};

// Each named key is pressed in the window once; OnUpdate must see a hit on exactly that number.
TEST_F(InputFunctions, NamedKeysAreTheNumbersOfTheWindowsKeys) {
  enum class Source { Key, MouseButton };
  struct Case {
    const char* name;
    Source source;
    int windowCode;  // GLFW key or mouse button
    int key;         // the named constant
  };
  static const Case kCases[] = {
      // Arrows and editing keys
      {"left", Source::Key, GLFW_KEY_LEFT, kKeyLeft},
      {"up", Source::Key, GLFW_KEY_UP, kKeyUp},
      {"right", Source::Key, GLFW_KEY_RIGHT, kKeyRight},
      {"down", Source::Key, GLFW_KEY_DOWN, kKeyDown},
      {"space", Source::Key, GLFW_KEY_SPACE, kKeySpace},
      {"escape", Source::Key, GLFW_KEY_ESCAPE, kKeyEscape},
      {"enter", Source::Key, GLFW_KEY_ENTER, kKeyEnter},
      {"backspace", Source::Key, GLFW_KEY_BACKSPACE, kKeyBackspace},
      {"tab", Source::Key, GLFW_KEY_TAB, kKeyTab},
      {"page up", Source::Key, GLFW_KEY_PAGE_UP, kKeyPageUp},
      {"page down", Source::Key, GLFW_KEY_PAGE_DOWN, kKeyPageDown},
      {"home", Source::Key, GLFW_KEY_HOME, kKeyHome},
      {"end", Source::Key, GLFW_KEY_END, kKeyEnd},
      {"insert", Source::Key, GLFW_KEY_INSERT, kKeyInsert},
      {"delete", Source::Key, GLFW_KEY_DELETE, kKeyDelete},
      // Letters, digits and function keys: both ends of each run
      {"A", Source::Key, GLFW_KEY_A, kKeyA},
      {"M", Source::Key, GLFW_KEY_M, kKeyM},
      {"R", Source::Key, GLFW_KEY_R, kKeyR},
      {"Z", Source::Key, GLFW_KEY_Z, kKeyZ},
      {"0", Source::Key, GLFW_KEY_0, kKey0},
      {"9", Source::Key, GLFW_KEY_9, kKey9},
      {"F1", Source::Key, GLFW_KEY_F1, kKeyF1},
      {"F12", Source::Key, GLFW_KEY_F12, kKeyF12},
      // Shift and control sides
      {"left shift", Source::Key, GLFW_KEY_LEFT_SHIFT, kKeyLeftShift},
      {"right shift", Source::Key, GLFW_KEY_RIGHT_SHIFT, kKeyRightShift},
      {"left control", Source::Key, GLFW_KEY_LEFT_CONTROL, kKeyLeftControl},
      {"right control", Source::Key, GLFW_KEY_RIGHT_CONTROL, kKeyRightControl},
      // Punctuation
      {"semicolon", Source::Key, GLFW_KEY_SEMICOLON, kKeySemicolon},
      {"equals", Source::Key, GLFW_KEY_EQUAL, kKeyEquals},
      {"comma", Source::Key, GLFW_KEY_COMMA, kKeyComma},
      {"minus", Source::Key, GLFW_KEY_MINUS, kKeyMinus},
      {"period", Source::Key, GLFW_KEY_PERIOD, kKeyPeriod},
      {"slash", Source::Key, GLFW_KEY_SLASH, kKeySlash},
      {"tilde", Source::Key, GLFW_KEY_GRAVE_ACCENT, kKeyTilde},
      {"left bracket", Source::Key, GLFW_KEY_LEFT_BRACKET, kKeyLeftBracket},
      {"backslash", Source::Key, GLFW_KEY_BACKSLASH, kKeyBackslash},
      {"right bracket", Source::Key, GLFW_KEY_RIGHT_BRACKET, kKeyRightBracket},
      {"quote", Source::Key, GLFW_KEY_APOSTROPHE, kKeyQuote},
      // Mouse buttons
      {"mouse left", Source::MouseButton, GLFW_MOUSE_BUTTON_LEFT, kMouseLeft},
      {"mouse right", Source::MouseButton, GLFW_MOUSE_BUTTON_RIGHT, kMouseRight},
      {"mouse middle", Source::MouseButton, GLFW_MOUSE_BUTTON_MIDDLE, kMouseMiddle},
  };
  double at = kEventSpacing;
  for (const Case& c : kCases) {
    if (c.source == Source::Key) {
      platform.QueueKey(at, c.windowCode, GLFW_PRESS);
      platform.QueueKey(at + kEventSpacing / 2, c.windowCode, GLFW_RELEASE);
    } else {
      platform.QueueMouseButton(at, c.windowCode, GLFW_PRESS);
      platform.QueueMouseButton(at + kEventSpacing / 2, c.windowCode, GLFW_RELEASE);
    }
    at += kEventSpacing;
  }
  std::set<std::string> hit;
  app->onUpdate = [&] {
    for (const Case& c : kCases) {
      if (qv_input_KeyHit(c.key) > 0) hit.insert(c.name);
    }
  };
  RunFor(at + kEventSpacing);
  for (const Case& c : kCases) EXPECT_EQ(hit.count(c.name), 1u) << c.name;
}

TEST_F(InputFunctions, JoystickButtonsAreKeysFromJoyButton0) {
  platform.joystickButtons = {GLFW_RELEASE, GLFW_RELEASE, GLFW_PRESS};
  std::vector<int> down;
  app->onUpdate = [&] {
    down.clear();
    for (int i = 0; i < kJoyButtonCount; ++i) {
      if (qv_input_IsKeyDown(kJoyButton0 + i)) down.push_back(i);
    }
  };
  RunFor(0.1);
  EXPECT_EQ(down, std::vector<int>{2});
}

// Hits collect between updates and are cleared after each OnUpdate, so OnRender never sees one,
// while a held key reads down in both.
TEST_F(InputFunctions, HitsAreSeenInOnUpdateAndNeverInOnRender) {
  platform.QueueKey(0.10, GLFW_KEY_SPACE, GLFW_PRESS);
  platform.QueueKey(0.15, GLFW_KEY_SPACE, GLFW_RELEASE);
  platform.QueueKey(0.20, GLFW_KEY_SPACE, GLFW_PRESS);  // held to the end: one more hit
  int updateHits = 0, renderHits = 0;
  bool downInRender = false;
  app->onUpdate = [&] { updateHits += qv_input_KeyHit(kKeySpace); };
  app->onRender = [&] {
    renderHits += qv_input_KeyHit(kKeySpace);
    downInRender = downInRender || qv_input_IsKeyDown(kKeySpace) == 1;
  };
  RunFor(0.5);
  EXPECT_EQ(updateHits, 2);
  EXPECT_EQ(renderHits, 0);
  EXPECT_TRUE(downInRender);
}

TEST_F(InputFunctions, TypedCharactersComeInOrderThenZero) {
  platform.QueueChar(0.1, 'h');
  platform.QueueChar(0.1, 0x00E9);  // é: code points, not bytes
  platform.QueueKey(0.1, GLFW_KEY_LEFT, GLFW_PRESS);
  platform.QueueKey(0.1, GLFW_KEY_BACKSPACE, GLFW_PRESS);
  std::vector<int> typed;
  app->onUpdate = [&] {
    for (int c = qv_input_NextChar(); c != 0; c = qv_input_NextChar()) typed.push_back(c);
  };
  RunFor(0.3);
  EXPECT_EQ(typed, (std::vector<int>{'h', 0x00E9, kKeyLeft + 65536, kKeyBackspace}));
}

TEST_F(InputFunctions, MouseAndJoystickReadAsOfTheLastUpdate) {
  platform.mouseX = 123;
  platform.mouseY = 45;
  platform.joystickAxes = {0.5f, -0.25f, 0.75f, 0.125f, 0.375f, -1.0f};
  std::vector<float> inUpdate, inRender;
  int updates = 0;
  app->onUpdate = [&] {
    if (updates++ > 0) return;
    inUpdate = {qv_input_MouseX(), qv_input_MouseY(), qv_input_JoyX(0), qv_input_JoyY(0),
                qv_input_JoyZ(0),  qv_input_JoyX(1),  qv_input_JoyY(1), qv_input_JoyZ(1)};
    platform.mouseX = 999;  // moves after the first update: not seen before the next one
  };
  app->onRender = [&] {
    if (updates == 1 && inRender.empty()) inRender = {qv_input_MouseX(), qv_input_MouseY()};
  };
  RunFor(0.1);
  EXPECT_EQ(inUpdate, (std::vector<float>{123, 45, 0.5f, -0.25f, 0.75f, 0.125f, -0.375f, -1.0f}));
  EXPECT_EQ(inRender, (std::vector<float>{123, 45}));
}

}  // namespace
