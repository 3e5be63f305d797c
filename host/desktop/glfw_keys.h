// The desktop's translation of GLFW 3 keys and mouse buttons to host numbers, from its columns of
// the one key table (host/key_table.h), checked against GLFW's own names when compiled.
//
// Use (the window callbacks of host/desktop/glfw_platform.cpp):
//   input->OnHostKeyEvent(HostKeyForGlfwKey(key), action);
//   input->OnHostMouseButtonEvent(HostMouseButtonForGlfwButton(button), action);
#pragma once

#include "host/input.h"
#include "host/key_table.h"

#include <GLFW/glfw3.h>

// The table's GLFW numbers are GLFW's own, and so are the input device's actions: the callbacks
// pass actions on untranslated.
#define HURLBANE_CHECK_GLFW_KEY(name, host, glfwName, glfwKey, code) \
  static_assert((glfwKey) == GLFW_KEY_##glfwName, "GLFW key of kKey" #name);
HURLBANE_KEY_TABLE(HURLBANE_CHECK_GLFW_KEY)
#undef HURLBANE_CHECK_GLFW_KEY
#define HURLBANE_CHECK_GLFW_BUTTON(name, host, glfwName, glfwButton, browser) \
  static_assert((glfwButton) == GLFW_MOUSE_BUTTON_##glfwName, "GLFW button of kMouse" #name);
HURLBANE_MOUSE_BUTTON_TABLE(HURLBANE_CHECK_GLFW_BUTTON)
#undef HURLBANE_CHECK_GLFW_BUTTON
static_assert(kInputRelease == GLFW_RELEASE && kInputPress == GLFW_PRESS &&
                  kInputRepeat == GLFW_REPEAT,
              "input actions");

// The host number of a GLFW 3 key; 0 for a key the host does not report.
inline int HostKeyForGlfwKey(int glfwKey) {
  if (glfwKey < 0)
    return 0;
  for (const HostKeyRow& row : kHostKeyRows) {
    if (row.glfwKey == glfwKey)
      return row.host;
  }
  return 0;
}

// The host number of a GLFW 3 mouse button; 0 for a button the host does not report.
inline int HostMouseButtonForGlfwButton(int glfwButton) {
  for (const HostMouseButtonRow& row : kHostMouseButtonRows) {
    if (row.glfwButton == glfwButton)
      return row.host;
  }
  return 0;
}
