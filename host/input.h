// gxtkInput: keyboard, mouse and first-joystick state in one numbering of host keys (Windows
// virtual-key numbers for the keyboard, 1..3 mouse buttons, 256..287 joystick buttons).
//
// Use (the game reads it through qv_input_IsKeyDown):
//   input->IsKeyDown(37)      // 1 while the left arrow is held
//   input->KeyHitCount(82)    // presses of R since the last update
//   input->NextChar()         // next typed character, 0 when none
//
// Window callbacks feed it between events; the main loop samples mouse and joystick before each
// update (BeginUpdate) and clears hit counts and typed characters after it (EndUpdate).
#pragma once

#include "runtime/object.h"

#include <cstdint>

constexpr int kInputKeyCount = 512;
constexpr int kInputCharQueueSize = 32;
constexpr int kInputDownBit = 256;     // keyStates bit 8: the key is down
constexpr int kInputHitMask = 255;     // keyStates bits 0..7: presses since the last EndUpdate
constexpr int kInputMouseAliasKey = 384;  // reads as key 1, the left mouse button
constexpr int kInputJoystickKeyBase = 256;
// Actions of key and button events (GLFW 3's values, which the desktop passes on as they come).
constexpr int kInputRelease = 0;
constexpr int kInputPress = 1;
constexpr int kInputRepeat = 2;  // a held key's repeated press

class gxtkInput : public gxtkObject {
 public:
  gxtkInput();

  virtual int SetInputOption(int value);
  virtual int IsKeyDown(int key);
  virtual int KeyHitCount(int key);
  virtual int NextChar();
  virtual float MouseX();
  virtual float MouseY();
  virtual float JoystickX(int stick);
  virtual float JoystickY(int stick);
  virtual float JoystickZ(int stick);
  virtual float PointerX(int index);
  virtual float PointerY(int index);
  virtual float SensorX();
  virtual float SensorY();
  virtual float SensorZ();

  void PressKey(int key);
  void ReleaseKey(int key);
  void PushChar(int code);
  void BeginUpdate();
  void EndUpdate();

  // Window callbacks, with kInput actions, in host numbers only (host/key_table.h): each platform
  // translates its own keys and buttons first. Keys 1..511 (0: a key the host does not report,
  // ignored); mouse buttons 1 left, 2 right, 3 middle (others ignored); typed code points.
  void OnHostKeyEvent(int key, int action);
  void OnCharEvent(int character, int action);
  void OnHostMouseButtonEvent(int button, int action);

  int32_t keyStates[kInputKeyCount];
  int32_t charQueue[kInputCharQueueSize];
  int32_t charCount;
  int32_t charRead;
  float mouseX, mouseY;
  float joyAxes[6];
};
