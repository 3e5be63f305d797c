// The desktop's translation of GLFW 3 keys and mouse buttons to host numbers.
#include "host/desktop/glfw_keys.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

namespace {

TEST(GlfwKeys, Glfw3KeysTranslateToHostNumbers) {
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
    EXPECT_EQ(HostKeyForGlfwKey(c.glfwKey), c.host) << c.name;
  }
}

// The desktop's GLFW keys of the keypad reach the same host numbers as the browser's codes.
TEST(GlfwKeys, KeypadGlfwKeysTranslateToTheWindowsNumbers) {
  struct Case {
    int glfwKey;
    int host;
  };
  static const Case kCases[] = {
      {320, 96},   // GLFW_KEY_KP_0
      {329, 105},  // GLFW_KEY_KP_9
      {330, 110},  // GLFW_KEY_KP_DECIMAL
      {331, 111},  // GLFW_KEY_KP_DIVIDE
      {332, 106},  // GLFW_KEY_KP_MULTIPLY
      {333, 109},  // GLFW_KEY_KP_SUBTRACT
      {334, 107},  // GLFW_KEY_KP_ADD
      {335, 13},   // GLFW_KEY_KP_ENTER: the Enter key's number
      {336, 0},    // GLFW_KEY_KP_EQUAL: no Windows key of its own
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(HostKeyForGlfwKey(c.glfwKey), c.host) << c.glfwKey;
  }
}

TEST(GlfwKeys, Glfw3MouseButtonsTranslateToHostButtons) {
  struct Case {
    const char* name;
    int glfwButton;
    int host;  // 0: not reported
  };
  static const Case kCases[] = {
      {"left", GLFW_MOUSE_BUTTON_LEFT, 1},
      {"right", GLFW_MOUSE_BUTTON_RIGHT, 2},
      {"middle", GLFW_MOUSE_BUTTON_MIDDLE, 3},
      // Buttons the host does not report.
      {"fourth button", GLFW_MOUSE_BUTTON_4, 0},
      {"last button", GLFW_MOUSE_BUTTON_LAST, 0},
      {"negative", -1, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(HostMouseButtonForGlfwButton(c.glfwButton), c.host) << c.name;
  }
}

}  // namespace
