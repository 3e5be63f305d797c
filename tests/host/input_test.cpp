// gxtkInput through its window callbacks (GLFW 3 key codes and actions), its reads, and the mouse
// and joystick sampling of BeginUpdate against the scripted platform.
#include "host/input.h"

#include "tests/support/scripted_platform.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct KeyEvent {
  int glfwKey;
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
    input->OnKeyEvent(GLFW_KEY_R, GLFW_PRESS);
    input->OnKeyEvent(GLFW_KEY_R, GLFW_RELEASE);
  }
  EXPECT_EQ(input->IsKeyDown(82), 0);
  EXPECT_EQ(input->KeyHitCount(82), 2);
  input->EndUpdate();
  EXPECT_EQ(input->KeyHitCount(82), 0);
}

TEST(Input, EndUpdateKeepsHeldKeysDown) {
  gxtkInput* input = freshInput();
  input->OnKeyEvent(GLFW_KEY_LEFT, GLFW_PRESS);
  input->EndUpdate();
  EXPECT_EQ(input->IsKeyDown(37), 1);
  EXPECT_EQ(input->KeyHitCount(37), 0);
  input->OnKeyEvent(GLFW_KEY_LEFT, GLFW_RELEASE);
  EXPECT_EQ(input->IsKeyDown(37), 0);
}

// The count stops at 255 instead of carrying into the down bit.
TEST(Input, HitCountSaturatesAt255) {
  gxtkInput* input = freshInput();
  for (int i = 0; i < 300; ++i) {
    input->OnKeyEvent(GLFW_KEY_SPACE, GLFW_PRESS);
    input->OnKeyEvent(GLFW_KEY_SPACE, GLFW_RELEASE);
  }
  EXPECT_EQ(input->KeyHitCount(32), 255);
  EXPECT_EQ(input->IsKeyDown(32), 0);
  input->OnKeyEvent(GLFW_KEY_SPACE, GLFW_PRESS);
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
      {"left shift held", {{GLFW_KEY_LEFT_SHIFT, GLFW_PRESS}}, 160, 161, 16, 1, 0, 1, 1},
      {"right shift held", {{GLFW_KEY_RIGHT_SHIFT, GLFW_PRESS}}, 160, 161, 16, 0, 1, 1, 1},
      {"both held, left released",
       {{GLFW_KEY_LEFT_SHIFT, GLFW_PRESS}, {GLFW_KEY_RIGHT_SHIFT, GLFW_PRESS},
        {GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE}},
       160, 161, 16, 0, 1, 1, 1},
      {"both held, both released",
       {{GLFW_KEY_LEFT_SHIFT, GLFW_PRESS}, {GLFW_KEY_RIGHT_SHIFT, GLFW_PRESS},
        {GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE}, {GLFW_KEY_RIGHT_SHIFT, GLFW_RELEASE}},
       160, 161, 16, 0, 0, 0, 1},
      {"shift pressed twice counts two shared hits",
       {{GLFW_KEY_LEFT_SHIFT, GLFW_PRESS}, {GLFW_KEY_LEFT_SHIFT, GLFW_RELEASE},
        {GLFW_KEY_RIGHT_SHIFT, GLFW_PRESS}},
       160, 161, 16, 0, 1, 1, 2},
      // Control
      {"left control held", {{GLFW_KEY_LEFT_CONTROL, GLFW_PRESS}}, 162, 163, 17, 1, 0, 1, 1},
      {"both controls held, right released",
       {{GLFW_KEY_LEFT_CONTROL, GLFW_PRESS}, {GLFW_KEY_RIGHT_CONTROL, GLFW_PRESS},
        {GLFW_KEY_RIGHT_CONTROL, GLFW_RELEASE}},
       162, 163, 17, 1, 0, 1, 1},
      {"control released", {{GLFW_KEY_RIGHT_CONTROL, GLFW_PRESS}, {GLFW_KEY_RIGHT_CONTROL, GLFW_RELEASE}},
       162, 163, 17, 0, 0, 0, 1},
  };
  for (const Case& c : kCases) {
    gxtkInput* input = freshInput();
    for (const KeyEvent& e : c.events) input->OnKeyEvent(e.glfwKey, e.action);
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
       {{GLFW_KEY_BACKSPACE, GLFW_PRESS}, {GLFW_KEY_BACKSPACE, GLFW_REPEAT},
        {GLFW_KEY_BACKSPACE, GLFW_REPEAT}, {GLFW_KEY_BACKSPACE, GLFW_RELEASE}},
       8, {8, 8, 8}, 1},
      {"tab", {{GLFW_KEY_TAB, GLFW_PRESS}}, 9, {9}, 1},
      {"enter", {{GLFW_KEY_ENTER, GLFW_PRESS}}, 13, {13}, 1},
      {"keypad enter is enter", {{GLFW_KEY_KP_ENTER, GLFW_PRESS}}, 13, {13}, 1},
      // Keypad digits queue nothing themselves, as the digit keys: their characters come through
      // OnCharEvent.
      {"keypad 5", {{GLFW_KEY_KP_5, GLFW_PRESS}}, 101, {}, 1},
      {"escape", {{GLFW_KEY_ESCAPE, GLFW_PRESS}}, 27, {27}, 1},
      {"left arrow", {{GLFW_KEY_LEFT, GLFW_PRESS}}, 37, {65573}, 1},
      {"down arrow held with a repeat",
       {{GLFW_KEY_DOWN, GLFW_PRESS}, {GLFW_KEY_DOWN, GLFW_REPEAT}}, 40, {65576, 65576}, 1},
      {"page up", {{GLFW_KEY_PAGE_UP, GLFW_PRESS}}, 33, {65569}, 1},
      {"end", {{GLFW_KEY_END, GLFW_PRESS}}, 35, {65571}, 1},
      {"insert", {{GLFW_KEY_INSERT, GLFW_PRESS}}, 45, {65581}, 1},
      {"delete", {{GLFW_KEY_DELETE, GLFW_PRESS}}, 46, {127}, 1},
      // Printable keys queue nothing themselves: their characters come through OnCharEvent.
      {"space", {{GLFW_KEY_SPACE, GLFW_PRESS}}, 32, {}, 1},
      {"letter", {{GLFW_KEY_A, GLFW_PRESS}}, 65, {}, 1},
      {"release queues nothing", {{GLFW_KEY_TAB, GLFW_RELEASE}}, 9, {}, 0},
  };
  for (const Case& c : kCases) {
    gxtkInput* input = freshInput();
    for (const KeyEvent& e : c.events) input->OnKeyEvent(e.glfwKey, e.action);
    EXPECT_EQ(drainChars(input), c.queued) << c.name;
    EXPECT_EQ(input->KeyHitCount(c.hostKey), c.hits) << c.name;
  }
}

TEST(Input, UntranslatedKeysAndUnknownActionsAreIgnored) {
  struct Case {
    const char* name;
    KeyEvent event;
  };
  static const Case kCases[] = {
      {"keypad equals", {GLFW_KEY_KP_EQUAL, GLFW_PRESS}},
      {"left alt", {GLFW_KEY_LEFT_ALT, GLFW_PRESS}},
      {"F13", {GLFW_KEY_F13, GLFW_PRESS}},
      {"unknown key", {GLFW_KEY_UNKNOWN, GLFW_PRESS}},
      {"action 7 on delete", {GLFW_KEY_DELETE, 7}},
  };
  for (const Case& c : kCases) {
    gxtkInput* input = freshInput();
    input->OnKeyEvent(c.event.glfwKey, c.event.action);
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
    input->OnCharEvent(0x41 + i, GLFW_PRESS);
  }
  typed.pop_back();
  EXPECT_EQ(drainChars(input), typed);
  input->EndUpdate();
  input->OnCharEvent(0x263A, GLFW_PRESS);  // after the update the queue starts empty again
  EXPECT_EQ(drainChars(input), std::vector<int>{0x263A});
}

TEST(Input, CharacterReleaseQueuesNothing) {
  gxtkInput* input = freshInput();
  input->OnCharEvent('x', GLFW_RELEASE);
  EXPECT_EQ(input->NextChar(), 0);
}

// -----------------------------------------------------------------------------------------------
// Key number range and the mouse alias

TEST(Input, MouseButtonsAndKeyRange) {
  gxtkInput* input = freshInput();
  input->OnMouseButtonEvent(GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS);
  input->OnMouseButtonEvent(GLFW_MOUSE_BUTTON_MIDDLE, GLFW_PRESS);
  input->OnMouseButtonEvent(GLFW_MOUSE_BUTTON_MIDDLE, GLFW_RELEASE);
  input->OnMouseButtonEvent(GLFW_MOUSE_BUTTON_4, GLFW_PRESS);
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
// Key translation

TEST(Input, TranslateKeyMapsGlfw3CodesToHostNumbers) {
  struct Case {
    const char* name;
    int glfwKey;
    int host;
  };
  static const Case kCases[] = {
      // Printable keys
      {"space", GLFW_KEY_SPACE, 32},
      {"digit 0", GLFW_KEY_0, 48},
      {"digit 9", GLFW_KEY_9, 57},
      {"letter A", GLFW_KEY_A, 65},
      {"letter Z", GLFW_KEY_Z, 90},
      {"apostrophe is the quote key", GLFW_KEY_APOSTROPHE, 222},
      {"comma", GLFW_KEY_COMMA, 188},
      {"minus", GLFW_KEY_MINUS, 189},
      {"period", GLFW_KEY_PERIOD, 190},
      {"slash", GLFW_KEY_SLASH, 191},
      {"semicolon", GLFW_KEY_SEMICOLON, 186},
      {"equal", GLFW_KEY_EQUAL, 187},
      {"left bracket", GLFW_KEY_LEFT_BRACKET, 219},
      {"backslash", GLFW_KEY_BACKSLASH, 220},
      {"right bracket", GLFW_KEY_RIGHT_BRACKET, 221},
      {"grave accent is the tilde key", GLFW_KEY_GRAVE_ACCENT, 192},
      // Function and editing keys
      {"escape", GLFW_KEY_ESCAPE, 27},
      {"F1", GLFW_KEY_F1, 112},
      {"F12", GLFW_KEY_F12, 123},
      {"up", GLFW_KEY_UP, 38},
      {"down", GLFW_KEY_DOWN, 40},
      {"left", GLFW_KEY_LEFT, 37},
      {"right", GLFW_KEY_RIGHT, 39},
      {"left shift", GLFW_KEY_LEFT_SHIFT, 160},
      {"right shift", GLFW_KEY_RIGHT_SHIFT, 161},
      {"left control", GLFW_KEY_LEFT_CONTROL, 162},
      {"right control", GLFW_KEY_RIGHT_CONTROL, 163},
      {"tab", GLFW_KEY_TAB, 9},
      {"enter", GLFW_KEY_ENTER, 13},
      {"backspace", GLFW_KEY_BACKSPACE, 8},
      {"insert", GLFW_KEY_INSERT, 45},
      {"delete", GLFW_KEY_DELETE, 46},
      {"page up", GLFW_KEY_PAGE_UP, 33},
      {"page down", GLFW_KEY_PAGE_DOWN, 34},
      {"home", GLFW_KEY_HOME, 36},
      {"end", GLFW_KEY_END, 35},
      // The keypad, in the Windows numbering; its Enter is the Enter key's number.
      {"keypad 0", GLFW_KEY_KP_0, 96},
      {"keypad 9", GLFW_KEY_KP_9, 105},
      {"keypad multiply", GLFW_KEY_KP_MULTIPLY, 106},
      {"keypad add", GLFW_KEY_KP_ADD, 107},
      {"keypad subtract", GLFW_KEY_KP_SUBTRACT, 109},
      {"keypad decimal", GLFW_KEY_KP_DECIMAL, 110},
      {"keypad divide", GLFW_KEY_KP_DIVIDE, 111},
      {"keypad enter", GLFW_KEY_KP_ENTER, 13},
      // Keys the host does not report
      {"F13", GLFW_KEY_F13, 0},
      {"F25", GLFW_KEY_F25, 0},
      {"left alt", GLFW_KEY_LEFT_ALT, 0},
      {"right super", GLFW_KEY_RIGHT_SUPER, 0},
      {"keypad equals", GLFW_KEY_KP_EQUAL, 0},
      {"num lock", GLFW_KEY_NUM_LOCK, 0},
      {"caps lock", GLFW_KEY_CAPS_LOCK, 0},
      {"pause", GLFW_KEY_PAUSE, 0},
      {"menu", GLFW_KEY_MENU, 0},
      // GLFW 3 numbers these 161 and 162, the host numbers of right shift and left control.
      {"world 1 is not right shift", GLFW_KEY_WORLD_1, 0},
      {"world 2 is not left control", GLFW_KEY_WORLD_2, 0},
      {"unknown", GLFW_KEY_UNKNOWN, 0},
      {"lower-case a is no key code", 'a', 0},
      {"double quote is no key code", '"', 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(gxtkInput::TranslateKey(c.glfwKey), c.host) << c.name;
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
  platform.joystickButtons = {GLFW_PRESS, GLFW_RELEASE, GLFW_PRESS};
  input->BeginUpdate();
  EXPECT_EQ(input->IsKeyDown(256), 1);
  EXPECT_EQ(input->IsKeyDown(257), 0);
  EXPECT_EQ(input->IsKeyDown(258), 1);
  EXPECT_EQ(input->KeyHitCount(258), 1);
  input->EndUpdate();

  platform.joystickButtons = {GLFW_RELEASE, GLFW_RELEASE, GLFW_PRESS};
  input->BeginUpdate();
  EXPECT_EQ(input->IsKeyDown(256), 0);
  EXPECT_EQ(input->IsKeyDown(258), 1);
  EXPECT_EQ(input->KeyHitCount(258), 0);  // still held: no new hit

  // Buttons past the 32nd are not read: 40 reported, key 288 (button 32) stays up.
  platform.joystickButtons.assign(40, GLFW_PRESS);
  input->BeginUpdate();
  EXPECT_EQ(input->IsKeyDown(287), 1);
  EXPECT_EQ(input->IsKeyDown(288), 0);
}

}  // namespace
