// gxtkInput: key states with hit counts, the typed-character queue, mouse and joystick sampling,
// and the key events of the platforms in host key numbers.
#include "host/input.h"

#include "host/platform.h"

#include <algorithm>
#include <cassert>

namespace {

constexpr int kShiftKey = 16;
constexpr int kControlKey = 17;
constexpr int kLeftShiftKey = 160;
constexpr int kRightShiftKey = 161;
constexpr int kLeftControlKey = 162;
constexpr int kRightControlKey = 163;
constexpr int kDeleteKey = 46;
constexpr int kDeleteCharCode = 127;
// Navigation keys queue their host number plus this offset, above every character code.
constexpr int kNavigationCharBase = 65536;
constexpr int kMouseButtonCount = 3;  // left, right, middle: host keys 1, 2, 3

bool isDown(int state) { return (state & kInputDownBit) != 0; }

// The character code a key press queues, or 0 when the key queues none.
int editingCharCode(int key) {
  switch (key) {
    case 8:   // backspace
    case 9:   // tab
    case 13:  // enter
    case 27:  // escape
      return key;
    case 33: case 34: case 35: case 36:  // page up, page down, end, home
    case 37: case 38: case 39: case 40:  // arrows
    case 45:                             // insert
      return key + kNavigationCharBase;
    case kDeleteKey:
      return kDeleteCharCode;
    default:
      return 0;
  }
}

// A key number the game may ask about: 1..511, with 384 standing for the left mouse button.
int readableKey(int key) {
  if (key < 1 || key >= kInputKeyCount) return 0;
  return key == kInputMouseAliasKey ? 1 : key;
}

}  // namespace

gxtkInput::gxtkInput() : charCount(0), charRead(0), mouseX(0), mouseY(0) {
  std::fill(std::begin(keyStates), std::end(keyStates), 0);
  std::fill(std::begin(charQueue), std::end(charQueue), 0);
  std::fill(std::begin(joyAxes), std::end(joyAxes), 0.0f);
}

// -----------------------------------------------------------------------------------------------
// Public reads

int gxtkInput::SetInputOption(int) { return 0; }

int gxtkInput::IsKeyDown(int key) {
  int k = readableKey(key);
  return k == 0 ? 0 : keyStates[k] >> 8;
}

int gxtkInput::KeyHitCount(int key) {
  int k = readableKey(key);
  return k == 0 ? 0 : keyStates[k] & kInputHitMask;
}

int gxtkInput::NextChar() {
  if (charRead < charCount) return charQueue[charRead++];
  return 0;
}

float gxtkInput::MouseX() { return mouseX; }
float gxtkInput::MouseY() { return mouseY; }

float gxtkInput::JoystickX(int stick) {
  if (stick == 0) return joyAxes[0];
  if (stick == 1) return joyAxes[3];
  return 0.0f;
}

float gxtkInput::JoystickY(int stick) {
  if (stick == 0) return joyAxes[1];
  if (stick == 1) return -joyAxes[4];
  return 0.0f;
}

float gxtkInput::JoystickZ(int stick) {
  if (stick == 0) return joyAxes[2];
  if (stick == 1) return joyAxes[5];
  return 0.0f;
}

float gxtkInput::PointerX(int) { return mouseX; }
float gxtkInput::PointerY(int) { return mouseY; }
float gxtkInput::SensorX() { return 0.0f; }
float gxtkInput::SensorY() { return 0.0f; }
float gxtkInput::SensorZ() { return 0.0f; }

// -----------------------------------------------------------------------------------------------
// Host operations

// A key already down gains no hit. The hit count stops at 255 so that it never carries into the
// down bit; either shift or control key also presses the shared key 16 or 17.
void gxtkInput::PressKey(int key) {
  assert(key >= 0 && key < kInputKeyCount);
  while (key != 0 && !isDown(keyStates[key])) {
    int hits = keyStates[key] & kInputHitMask;
    keyStates[key] = kInputDownBit | std::min(hits + 1, kInputHitMask);
    if (key == kLeftShiftKey || key == kRightShiftKey) {
      key = kShiftKey;
    } else if (key == kLeftControlKey || key == kRightControlKey) {
      key = kControlKey;
    } else {
      key = 0;
    }
  }
}

// The shared shift (control) key goes up only when both sides are up. Hit counts stay until
// EndUpdate.
void gxtkInput::ReleaseKey(int key) {
  assert(key >= 0 && key < kInputKeyCount);
  while (key != 0 && isDown(keyStates[key])) {
    keyStates[key] &= kInputHitMask;
    if ((key == kLeftShiftKey || key == kRightShiftKey) && !isDown(keyStates[kLeftShiftKey]) &&
        !isDown(keyStates[kRightShiftKey])) {
      key = kShiftKey;
    } else if ((key == kLeftControlKey || key == kRightControlKey) &&
               !isDown(keyStates[kLeftControlKey]) && !isDown(keyStates[kRightControlKey])) {
      key = kControlKey;
    } else {
      key = 0;
    }
  }
}

void gxtkInput::PushChar(int code) {
  if (charCount < kInputCharQueueSize) charQueue[charCount++] = code;
}

void gxtkInput::BeginUpdate() {
  int x = 0, y = 0;
  if (hostPlatform == nullptr || !hostPlatform->MousePosition(&x, &y)) {
    x = 0;
    y = 0;
  }
  mouseX = static_cast<float>(x);
  mouseY = static_cast<float>(y);

  std::fill(std::begin(joyAxes), std::end(joyAxes), 0.0f);
  unsigned char buttons[kJoystickMaxButtons] = {};
  int axisCount = 0, buttonCount = 0;
  if (hostPlatform != nullptr) {
    axisCount = hostPlatform->JoystickAxes(joyAxes, kJoystickMaxAxes);
    buttonCount = hostPlatform->JoystickButtons(buttons, kJoystickMaxButtons);
  }

  // Pads that report 4 axes put the second stick's y third; pads with 5 swap the last two.
  if (axisCount == 4) {
    joyAxes[4] = joyAxes[2];
    joyAxes[2] = 0.0f;
  } else if (axisCount == 5) {
    std::swap(joyAxes[3], joyAxes[4]);
  }

  for (int i = 0; i < std::min(buttonCount, kJoystickMaxButtons); ++i) {
    if (buttons[i] == kInputPress) {
      PressKey(kInputJoystickKeyBase + i);
    } else {
      ReleaseKey(kInputJoystickKeyBase + i);
    }
  }
}

void gxtkInput::EndUpdate() {
  for (int32_t& state : keyStates) state &= kInputDownBit;
  charRead = 0;
  charCount = 0;
}

// -----------------------------------------------------------------------------------------------
// Window callbacks

// A press queues the editing code of its key; a held key's repeats come as kInputRepeat, which
// adds no hit (the key is down) but queues the code again.
void gxtkInput::OnHostKeyEvent(int key, int action) {
  if (key <= 0 || key >= kInputKeyCount)
    return;
  if (action == kInputRelease) {
    ReleaseKey(key);
    return;
  }
  if (action != kInputPress && action != kInputRepeat)
    return;
  PressKey(key);
  int code = editingCharCode(key);
  if (code != 0) PushChar(code);
}

void gxtkInput::OnCharEvent(int character, int action) {
  if (action == kInputPress)
    PushChar(character);
}

void gxtkInput::OnHostMouseButtonEvent(int button, int action) {
  if (button < 1 || button > kMouseButtonCount) return;
  if (action == kInputPress) {
    PressKey(button);
  } else if (action == kInputRelease) {
    ReleaseKey(button);
  }
}
