// The application-facing input functions on the real main loop, fed by the scripted platform's
// window events: the named key numbers against the window's keys, hits seen in OnUpdate and never
// in OnRender, typed characters in order, and the mouse and joystick as of the last update.
#include "framework/input.h"

#include "framework/keys.h"
#include "tests/framework/app_fixture.h"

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
    int windowCode;  // the host number the platform hands over for the key or button
    int key;         // the named constant
  };
  static const Case kCases[] = {
      // Arrows and editing keys
      {"left", Source::Key, 37, kKeyLeft},
      {"up", Source::Key, 38, kKeyUp},
      {"right", Source::Key, 39, kKeyRight},
      {"down", Source::Key, 40, kKeyDown},
      {"space", Source::Key, 32, kKeySpace},
      {"escape", Source::Key, 27, kKeyEscape},
      {"enter", Source::Key, 13, kKeyEnter},
      {"backspace", Source::Key, 8, kKeyBackspace},
      {"tab", Source::Key, 9, kKeyTab},
      {"page up", Source::Key, 33, kKeyPageUp},
      {"page down", Source::Key, 34, kKeyPageDown},
      {"home", Source::Key, 36, kKeyHome},
      {"end", Source::Key, 35, kKeyEnd},
      {"insert", Source::Key, 45, kKeyInsert},
      {"delete", Source::Key, 46, kKeyDelete},
      // Letters, digits and function keys: both ends of each run
      {"A", Source::Key, 65, kKeyA},
      {"M", Source::Key, 77, kKeyM},
      {"R", Source::Key, 82, kKeyR},
      {"Z", Source::Key, 90, kKeyZ},
      {"0", Source::Key, 48, kKey0},
      {"9", Source::Key, 57, kKey9},
      {"F1", Source::Key, 112, kKeyF1},
      {"F12", Source::Key, 123, kKeyF12},
      // Shift and control sides
      {"left shift", Source::Key, 160, kKeyLeftShift},
      {"right shift", Source::Key, 161, kKeyRightShift},
      {"left control", Source::Key, 162, kKeyLeftControl},
      {"right control", Source::Key, 163, kKeyRightControl},
      // Punctuation
      {"semicolon", Source::Key, 186, kKeySemicolon},
      {"equals", Source::Key, 187, kKeyEquals},
      {"comma", Source::Key, 188, kKeyComma},
      {"minus", Source::Key, 189, kKeyMinus},
      {"period", Source::Key, 190, kKeyPeriod},
      {"slash", Source::Key, 191, kKeySlash},
      {"tilde", Source::Key, 192, kKeyTilde},
      {"left bracket", Source::Key, 219, kKeyLeftBracket},
      {"backslash", Source::Key, 220, kKeyBackslash},
      {"right bracket", Source::Key, 221, kKeyRightBracket},
      {"quote", Source::Key, 222, kKeyQuote},
      // Mouse buttons
      {"mouse left", Source::MouseButton, 1, kMouseLeft},
      {"mouse right", Source::MouseButton, 2, kMouseRight},
      {"mouse middle", Source::MouseButton, 3, kMouseMiddle},
  };
  double at = kEventSpacing;
  for (const Case& c : kCases) {
    if (c.source == Source::Key) {
      platform.QueueKey(at, c.windowCode, kInputPress);
      platform.QueueKey(at + kEventSpacing / 2, c.windowCode, kInputRelease);
    } else {
      platform.QueueMouseButton(at, c.windowCode, kInputPress);
      platform.QueueMouseButton(at + kEventSpacing / 2, c.windowCode, kInputRelease);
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
  platform.joystickButtons = {kInputRelease, kInputRelease, kInputPress};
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
  platform.QueueKey(0.10, kKeySpace, kInputPress);
  platform.QueueKey(0.15, kKeySpace, kInputRelease);
  platform.QueueKey(0.20, kKeySpace, kInputPress);  // held to the end: one more hit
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
  platform.QueueKey(0.1, kKeyLeft, kInputPress);
  platform.QueueKey(0.1, kKeyBackspace, kInputPress);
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
