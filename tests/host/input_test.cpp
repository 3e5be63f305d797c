// gxtkInput through its window callbacks (host numbers and kInput actions), its reads, and the mouse
// and joystick sampling of BeginUpdate against the scripted platform.
#include "host/input.h"

#include "host/key_table.h"
#include "tests/support/scripted_platform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The host numbers by the framework's names.
#define HOST_KEY_NAME(name, host, ...) constexpr int kKey##name = host;
HURLBANE_KEY_TABLE(HOST_KEY_NAME)
#undef HOST_KEY_NAME
constexpr int kMouseLeft = 1;
constexpr int kMouseMiddle = 3;

struct KeyEvent {
  int key;
  int action;
};

gxtkInput* freshInput() { return new gxtkInput; }

std::vector<int> drainChars(gxtkInput* input) {
  std::vector<int> codes;
  for (int code = input->NextChar(); code != 0; code = input->NextChar()) codes.push_back(code);
  return codes;
}

// -----------------------------------------------------------------------------------------------
// Hit counts and down states

TEST(Input, TwoPressesBetweenUpdatesCountTwoHitsThenClear) {
  gxtkInput* input = freshInput();
  for (int i = 0; i < 2; ++i) {
    input->OnHostKeyEvent(kKeyR, kInputPress);
    input->OnHostKeyEvent(kKeyR, kInputRelease);
  }
  EXPECT_EQ(input->IsKeyDown(82), 0);
  EXPECT_EQ(input->KeyHitCount(82), 2);
  input->EndUpdate();
  EXPECT_EQ(input->KeyHitCount(82), 0);
}

TEST(Input, EndUpdateKeepsHeldKeysDown) {
  gxtkInput* input = freshInput();
  input->OnHostKeyEvent(kKeyLeft, kInputPress);
  input->EndUpdate();
  EXPECT_EQ(input->IsKeyDown(37), 1);
  EXPECT_EQ(input->KeyHitCount(37), 0);
  input->OnHostKeyEvent(kKeyLeft, kInputRelease);
  EXPECT_EQ(input->IsKeyDown(37), 0);
}

// The count stops at 255 instead of carrying into the down bit.
TEST(Input, HitCountSaturatesAt255) {
  gxtkInput* input = freshInput();
  for (int i = 0; i < 300; ++i) {
    input->OnHostKeyEvent(kKeySpace, kInputPress);
    input->OnHostKeyEvent(kKeySpace, kInputRelease);
  }
  EXPECT_EQ(input->KeyHitCount(32), 255);
  EXPECT_EQ(input->IsKeyDown(32), 0);
  input->OnHostKeyEvent(kKeySpace, kInputPress);
  EXPECT_EQ(input->KeyHitCount(32), 255);
  EXPECT_EQ(input->IsKeyDown(32), 1);
}

// Each row is a sequence of events on the two shift (or control) keys and the expected down
// states of the left key, the right key and the shared key afterwards.
TEST(Input, ShiftAndControlSidesDriveTheSharedKey) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> events;
    int left, right, shared;  // host keys
    int leftDown, rightDown, sharedDown, sharedHits;
  };
  static const Case kCases[] = {
      // Shift
      {"left shift held", {{kKeyLeftShift, kInputPress}}, 160, 161, 16, 1, 0, 1, 1},
      {"right shift held", {{kKeyRightShift, kInputPress}}, 160, 161, 16, 0, 1, 1, 1},
      {"both held, left released",
       {{kKeyLeftShift, kInputPress}, {kKeyRightShift, kInputPress},
        {kKeyLeftShift, kInputRelease}},
       160, 161, 16, 0, 1, 1, 1},
      {"both held, both released",
       {{kKeyLeftShift, kInputPress}, {kKeyRightShift, kInputPress},
        {kKeyLeftShift, kInputRelease}, {kKeyRightShift, kInputRelease}},
       160, 161, 16, 0, 0, 0, 1},
      {"shift pressed twice counts two shared hits",
       {{kKeyLeftShift, kInputPress}, {kKeyLeftShift, kInputRelease},
        {kKeyRightShift, kInputPress}},
       160, 161, 16, 0, 1, 1, 2},
      // Control
      {"left control held", {{kKeyLeftControl, kInputPress}}, 162, 163, 17, 1, 0, 1, 1},
      {"both controls held, right released",
       {{kKeyLeftControl, kInputPress}, {kKeyRightControl, kInputPress},
        {kKeyRightControl, kInputRelease}},
       162, 163, 17, 1, 0, 1, 1},
      {"control released", {{kKeyRightControl, kInputPress}, {kKeyRightControl, kInputRelease}},
       162, 163, 17, 0, 0, 0, 1},
  };
  for (const Case& c : kCases) {
    gxtkInput* input = freshInput();
    for (const KeyEvent& e : c.events) input->OnHostKeyEvent(e.key, e.action);
    EXPECT_EQ(input->IsKeyDown(c.left), c.leftDown) << c.name;
    EXPECT_EQ(input->IsKeyDown(c.right), c.rightDown) << c.name;
    EXPECT_EQ(input->IsKeyDown(c.shared), c.sharedDown) << c.name;
    EXPECT_EQ(input->KeyHitCount(c.shared), c.sharedHits) << c.name;
  }
}

// -----------------------------------------------------------------------------------------------
// Character queue

TEST(Input, KeyEventsQueueEditingCodes) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> events;
    int hostKey;
    std::vector<int> queued;
    int hits;
  };
  static const Case kCases[] = {
      // Repeats add a code each but no hit: the key is already down.
      {"backspace held with two repeats",
       {{kKeyBackspace, kInputPress}, {kKeyBackspace, kInputRepeat},
        {kKeyBackspace, kInputRepeat}, {kKeyBackspace, kInputRelease}},
       8, {8, 8, 8}, 1},
      {"tab", {{kKeyTab, kInputPress}}, 9, {9}, 1},
      {"enter", {{kKeyEnter, kInputPress}}, 13, {13}, 1},
      {"keypad enter is enter", {{kKeyKeypadEnter, kInputPress}}, 13, {13}, 1},
      // Keypad digits queue nothing themselves, as the digit keys: their characters come through
      // OnCharEvent.
      {"keypad 5", {{kKeyKeypad5, kInputPress}}, 101, {}, 1},
      {"escape", {{kKeyEscape, kInputPress}}, 27, {27}, 1},
      {"left arrow", {{kKeyLeft, kInputPress}}, 37, {65573}, 1},
      {"down arrow held with a repeat",
       {{kKeyDown, kInputPress}, {kKeyDown, kInputRepeat}}, 40, {65576, 65576}, 1},
      {"page up", {{kKeyPageUp, kInputPress}}, 33, {65569}, 1},
      {"end", {{kKeyEnd, kInputPress}}, 35, {65571}, 1},
      {"insert", {{kKeyInsert, kInputPress}}, 45, {65581}, 1},
      {"delete", {{kKeyDelete, kInputPress}}, 46, {127}, 1},
      // Printable keys queue nothing themselves: their characters come through OnCharEvent.
      {"space", {{kKeySpace, kInputPress}}, 32, {}, 1},
      {"letter", {{kKeyA, kInputPress}}, 65, {}, 1},
      {"release queues nothing", {{kKeyTab, kInputRelease}}, 9, {}, 0},
  };
  for (const Case& c : kCases) {
    gxtkInput* input = freshInput();
    for (const KeyEvent& e : c.events) input->OnHostKeyEvent(e.key, e.action);
    EXPECT_EQ(drainChars(input), c.queued) << c.name;
    EXPECT_EQ(input->KeyHitCount(c.hostKey), c.hits) << c.name;
  }
}

TEST(Input, UnreportedKeysAndUnknownActionsAreIgnored) {
  struct Case {
    const char* name;
    KeyEvent event;
  };
  static const Case kCases[] = {
      // A platform hands over 0 for a key the host does not report (keypad equals, alt, F13).
      {"key the host does not report", {0, kInputPress}},
      {"negative key", {-1, kInputPress}},
      {"past the last key", {kInputKeyCount, kInputPress}},
      {"action 7 on delete", {kKeyDelete, 7}},
  };
  for (const Case& c : kCases) {
    gxtkInput* input = freshInput();
    input->OnHostKeyEvent(c.event.key, c.event.action);
    int downKeys = 0;
    for (int key = 0; key < kInputKeyCount; ++key) downKeys += input->keyStates[key] != 0;
    EXPECT_EQ(downKeys, 0) << c.name;
    EXPECT_EQ(input->NextChar(), 0) << c.name;
  }
}

TEST(Input, CharactersQueueInOrderAndThe33rdIsDropped) {
  gxtkInput* input = freshInput();
  std::vector<int> typed;
  for (int i = 0; i < kInputCharQueueSize + 1; ++i) {
    typed.push_back(0x41 + i);
    input->OnCharEvent(0x41 + i, kInputPress);
  }
  typed.pop_back();
  EXPECT_EQ(drainChars(input), typed);
  input->EndUpdate();
  input->OnCharEvent(0x263A, kInputPress);  // after the update the queue starts empty again
  EXPECT_EQ(drainChars(input), std::vector<int>{0x263A});
}

TEST(Input, CharacterReleaseQueuesNothing) {
  gxtkInput* input = freshInput();
  input->OnCharEvent('x', kInputRelease);
  EXPECT_EQ(input->NextChar(), 0);
}

// -----------------------------------------------------------------------------------------------
// Key number range and the mouse alias

TEST(Input, MouseButtonsAndKeyRange) {
  gxtkInput* input = freshInput();
  input->OnHostMouseButtonEvent(kMouseLeft, kInputPress);
  input->OnHostMouseButtonEvent(kMouseMiddle, kInputPress);
  input->OnHostMouseButtonEvent(kMouseMiddle, kInputRelease);
  input->OnHostMouseButtonEvent(4, kInputPress);
  input->OnHostMouseButtonEvent(0, kInputPress);
  input->keyStates[0] = kInputDownBit | 1;  // key 0 must never be read, whatever it holds

  struct Case {
    const char* name;
    int key;
    int down, hits;
  };
  static const Case kCases[] = {
      {"left button", 1, 1, 1},
      {"384 reads the left button", 384, 1, 1},
      {"right button untouched", 2, 0, 0},
      {"middle button pressed and released", 3, 0, 1},
      {"fourth button ignored", 4, 0, 0},
      {"key 0", 0, 0, 0},
      {"key 512", 512, 0, 0},
      {"negative key", -1, 0, 0},
      {"key 384 itself never stored", 383, 0, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(input->IsKeyDown(c.key), c.down) << c.name;
    EXPECT_EQ(input->KeyHitCount(c.key), c.hits) << c.name;
  }
}

// -----------------------------------------------------------------------------------------------
// Mouse and joystick sampling

TEST(Input, JoystickAndMouseReadZeroBeforeTheFirstUpdate) {
  ScriptedPlatform platform;
  platform.mouseX = 100;
  platform.joystickAxes = {0.5f, 0.25f, 0.75f, -0.5f, 1.0f, -1.0f};
  gxtkInput* input = freshInput();
  for (int stick = 0; stick < 2; ++stick) {
    EXPECT_EQ(input->JoystickX(stick), 0.0f) << "stick " << stick;
    EXPECT_EQ(input->JoystickY(stick), 0.0f) << "stick " << stick;
    EXPECT_EQ(input->JoystickZ(stick), 0.0f) << "stick " << stick;
  }
  EXPECT_EQ(input->MouseX(), 0.0f);
}

TEST(Input, BeginUpdateSamplesMouse) {
  ScriptedPlatform platform;
  platform.mouseX = 321;
  platform.mouseY = -4;
  gxtkInput* input = freshInput();
  input->BeginUpdate();
  EXPECT_EQ(input->MouseX(), 321.0f);
  EXPECT_EQ(input->MouseY(), -4.0f);
  EXPECT_EQ(input->PointerX(3), 321.0f);
  EXPECT_EQ(input->PointerY(0), -4.0f);

  platform.hasMouse = false;  // no window: the position reads (0, 0)
  input->BeginUpdate();
  EXPECT_EQ(input->MouseX(), 0.0f);
  EXPECT_EQ(input->MouseY(), 0.0f);
}

// Expected reads: stick 0 x, y, z, then stick 1 x, y, z as JoystickX/Y/Z answer them.
TEST(Input, BeginUpdateAppliesAxisFixUps) {
  struct Case {
    const char* name;
    std::vector<float> axes;
    float reads[6];
  };
  static const Case kCases[] = {
      {"no joystick", {}, {0, 0, 0, 0, 0, 0}},
      {"two axes", {0.5f, 0.25f}, {0.5f, 0.25f, 0, 0, 0, 0}},
      // The third axis becomes stick 1's y, read negated; stick 0 has no z.
      {"four axes", {0.5f, 0.25f, 0.75f, -0.5f}, {0.5f, 0.25f, 0, -0.5f, -0.75f, 0}},
      // The fourth and fifth axes trade places.
      {"five axes", {0.5f, 0.25f, 0.75f, -0.5f, 0.125f}, {0.5f, 0.25f, 0.75f, 0.125f, 0.5f, 0}},
      {"six axes", {0.5f, 0.25f, 0.75f, -0.5f, 0.125f, 1.0f}, {0.5f, 0.25f, 0.75f, -0.5f, -0.125f, 1.0f}},
      {"eight axes, the last two unread", {0.5f, 0.25f, 0.75f, -0.5f, 0.125f, 1.0f, 0.9f, 0.9f},
       {0.5f, 0.25f, 0.75f, -0.5f, -0.125f, 1.0f}},
  };
  for (const Case& c : kCases) {
    ScriptedPlatform platform;
    platform.joystickAxes = c.axes;
    gxtkInput* input = freshInput();
    input->joyAxes[5] = 9.0f;  // a value from an earlier update must not survive
    input->BeginUpdate();
    float reads[6] = {input->JoystickX(0), input->JoystickY(0), input->JoystickZ(0),
                      input->JoystickX(1), input->JoystickY(1), input->JoystickZ(1)};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(reads[i], c.reads[i]) << c.name << ", read " << i;
    EXPECT_EQ(input->JoystickX(2), 0.0f) << c.name;
  }
}

TEST(Input, BeginUpdatePressesAndReleasesJoystickButtons) {
  ScriptedPlatform platform;
  gxtkInput* input = freshInput();
  platform.joystickButtons = {kInputPress, kInputRelease, kInputPress};
  input->BeginUpdate();
  EXPECT_EQ(input->IsKeyDown(256), 1);
  EXPECT_EQ(input->IsKeyDown(257), 0);
  EXPECT_EQ(input->IsKeyDown(258), 1);
  EXPECT_EQ(input->KeyHitCount(258), 1);
  input->EndUpdate();

  platform.joystickButtons = {kInputRelease, kInputRelease, kInputPress};
  input->BeginUpdate();
  EXPECT_EQ(input->IsKeyDown(256), 0);
  EXPECT_EQ(input->IsKeyDown(258), 1);
  EXPECT_EQ(input->KeyHitCount(258), 0);  // still held: no new hit

  // Buttons past the 32nd are not read: 40 reported, key 288 (button 32) stays up.
  platform.joystickButtons.assign(40, kInputPress);
  input->BeginUpdate();
  EXPECT_EQ(input->IsKeyDown(287), 1);
  EXPECT_EQ(input->IsKeyDown(288), 0);
}

}  // namespace
