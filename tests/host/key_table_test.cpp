// The key table: the web's translation of the browser's key names and mouse buttons, and the
// columns every translation relies on being one to one.
#include "host/key_table.h"

#include "host/web/browser_keys.h"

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
      // The keypad: the Windows virtual-key numbers, its Enter the Enter key's.
      {"Numpad0", 96},
      {"Numpad5", 101},
      {"Numpad9", 105},
      {"NumpadMultiply", 106},
      {"NumpadAdd", 107},
      {"NumpadSubtract", 109},
      {"NumpadDecimal", 110},
      {"NumpadDivide", 111},
      {"NumpadEnter", 13},
      // Keys the desktop does not report either.
      {"F13", 0},
      {"AltLeft", 0},
      {"NumLock", 0},
      {"NumpadEqual", 0},
      {"NumpadComma", 0},
      {"IntlBackslash", 0},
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

// MouseEvent.button numbers left 0, middle 1, right 2; the host 1 left, 2 right, 3 middle.
TEST(KeyTable, BrowserMouseButtonsTranslateToHostButtons) {
  struct Case {
    int browserButton;
    int host;  // 0: not reported
  };
  static const Case kCases[] = {
      {0, 1}, {1, 3}, {2, 2},
      // The back and forward buttons, and numbers no browser gives.
      {3, 0}, {4, 0}, {-1, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(HostMouseButtonForBrowserButton(c.browserButton), c.host) << c.browserButton;
  }
}

// Each translation finds the first row that matches: a repeated GLFW key or code would make a
// second row unreachable. A host number has one row, but for the keypad's Enter, which the host
// numbering gives the Enter key's number and which comes after the Enter key's own row.
TEST(KeyTable, EveryColumnIsOneToOne) {
  std::set<int> hosts, glfwKeys;
  std::set<std::string> codes;
  for (const HostKeyRow& row : kHostKeyRows) {
    if (std::string(row.code) == "NumpadEnter") {
      EXPECT_EQ(row.host, 13);
      EXPECT_EQ(hosts.count(13), 1u) << "the Enter key's row comes first";
    } else {
      EXPECT_TRUE(hosts.insert(row.host).second) << "host " << row.host;
    }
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
