// Input forwarding: each function checks that the app device exists and asks the host input
// device through the inputDevice root.
#include "framework/input.h"

#include "framework/app_device_check.h"
#include "framework/framework_roots.h"
#include "host/input.h"

int qv_input_KeyHit(int key) {
  qv_app_RequireDevice(inputDevice);
  return inputDevice->KeyHitCount(key);
}

int qv_input_NextChar() {
  qv_app_RequireDevice(inputDevice);
  return inputDevice->NextChar();
}

float qv_input_MouseX() {
  qv_app_RequireDevice(inputDevice);
  return inputDevice->MouseX();
}

float qv_input_MouseY() {
  qv_app_RequireDevice(inputDevice);
  return inputDevice->MouseY();
}

float qv_input_JoyX(int stick) {
  qv_app_RequireDevice(inputDevice);
  return inputDevice->JoystickX(stick);
}

float qv_input_JoyY(int stick) {
  qv_app_RequireDevice(inputDevice);
  return inputDevice->JoystickY(stick);
}

float qv_input_JoyZ(int stick) {
  qv_app_RequireDevice(inputDevice);
  return inputDevice->JoystickZ(stick);
}
