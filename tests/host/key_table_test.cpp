// The key table: the web's translation of the browser's key names, and the columns every
// translation relies on being one to one.
#include "host/key_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(KeyTable, BrowserCodesTranslateToTheDesktopsHostNumbers) {
  struct Case {
    const char* code;  // KeyboardEvent.code
    int host;          // 0: not reported
  };
  static const Case kCases[] = {
      // Named keys, letters, digits and function keys at the ends of their ranges.
      {"ArrowLeft", 37},
      {"ArrowDown", 40},
      {"Space", 32},
      {"Enter", 13},
      {"Backspace", 8},
      {"Delete", 46},
      {"KeyA", 65},
      {"KeyZ", 90},
      {"Digit0", 48},
      {"Digit9", 57},
      {"F1", 112},
      {"F12", 123},
      {"Quote", 222},
      {"Backquote", 192},
      {"ShiftLeft", 160},
      {"ControlRight", 163},
      // Keys the desktop does not report either.
      {"F13", 0},
      {"AltLeft", 0},
      {"Numpad5", 0},
      {"NumpadEnter", 0},
      {"CapsLock", 0},
      // Names that are not codes: case matters, and the pair keys have no code of their own.
      {"", 0},
      {"arrowleft", 0},
      {"Key", 0},
      {"KeyAA", 0},
      {"Shift", 0},
      {"Control", 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(HostKeyForBrowserCode(c.code), c.host) << c.code;
  }
  EXPECT_EQ(HostKeyForBrowserCode(nullptr), 0);
}

// Each translation finds the first row that matches: a repeated host number, GLFW key or code
// would make a second row unreachable.
TEST(KeyTable, EveryColumnIsOneToOne) {
  std::set<int> hosts, glfwKeys;
  std::set<std::string> codes;
  for (const HostKeyRow& row : kHostKeyRows) {
    EXPECT_TRUE(hosts.insert(row.host).second) << "host " << row.host;
    EXPECT_GT(row.host, 0) << "0 means not reported";
    if (row.glfwKey != -1) {
      EXPECT_TRUE(glfwKeys.insert(row.glfwKey).second) << "glfw " << row.host;
    }
    if (row.code[0] != 0) {
      EXPECT_TRUE(codes.insert(row.code).second) << row.code;
    }
    // The desktop's key and the browser's code are both there or both absent.
    EXPECT_EQ(row.glfwKey == -1, row.code[0] == 0) << "host " << row.host;
  }
}

}  // namespace
