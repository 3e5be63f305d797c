// The one table of keyboard keys and mouse buttons: for each its name, its host number, and its
// number or name on each platform (a column per platform). The framework's names
// (framework/keys.h), the host numbers the input device takes (host/input.h), the desktop's
// translation of GLFW keys and buttons (host/desktop/glfw_keys.h) and the web's translation of
// KeyboardEvent.code and MouseEvent.button (host/web/browser_keys.h) all come from here: adding a
// key is one row, adding a platform one column. Each platform translates its own numbers; nothing
// but the platform reads its column.
//
// Use (an X-macro: KEY is called once per row, in the order of the host numbers; the keypad's
// Enter follows the Enter key, whose host number it shares). The platforms' columns come last, so
// that a macro that reads only the name and the host number takes them as "...", and a new
// platform's column changes no such macro:
//   #define NAME_OF(name, host, ...) constexpr int kKey##name = host;
//   HURLBANE_KEY_TABLE(NAME_OF)
//
// The columns:
//   name      the framework's name, kKey<name>
//   host      the host number applications read (the Windows virtual-key numbers)
//   glfwName  GLFW_KEY_<glfwName>, the desktop's key; the desktop checks glfwKey against it
//   glfwKey   its value as a plain number, so that nothing but the desktop needs GLFW's header;
//             -1 (GLFW_KEY_UNKNOWN) for a key that stands for both sides of a pair
//   code      KeyboardEvent.code, which names the physical key whatever the keyboard layout;
//             empty for a key that stands for both sides of a pair
//
// Keys without a row (the alt keys, F13 and up, the lock keys, the keypad's separator and equals
// keys) are not reported. The host numbering does not tell the keypad's Enter from the Enter key:
// both are 13, as are their codes typed, so its row comes second and a host number's first row
// is the key's own.
#pragma once

#define HURLBANE_KEY_TABLE(KEY)                                                          \
  /* Editing and control keys; Shift and Control stand for either side of their pair. */ \
  KEY(Backspace, 8, BACKSPACE, 259, "Backspace")                                         \
  KEY(Tab, 9, TAB, 258, "Tab")                                                           \
  KEY(Enter, 13, ENTER, 257, "Enter")                                                    \
  KEY(KeypadEnter, 13, KP_ENTER, 335, "NumpadEnter")                                     \
  KEY(Shift, 16, UNKNOWN, -1, "")                                                        \
  KEY(Control, 17, UNKNOWN, -1, "")                                                      \
  KEY(Escape, 27, ESCAPE, 256, "Escape")                                                 \
  KEY(Space, 32, SPACE, 32, "Space")                                                     \
  KEY(PageUp, 33, PAGE_UP, 266, "PageUp")                                                \
  KEY(PageDown, 34, PAGE_DOWN, 267, "PageDown")                                          \
  KEY(End, 35, END, 269, "End")                                                          \
  KEY(Home, 36, HOME, 268, "Home")                                                       \
  KEY(Left, 37, LEFT, 263, "ArrowLeft")                                                  \
  KEY(Up, 38, UP, 265, "ArrowUp")                                                        \
  KEY(Right, 39, RIGHT, 262, "ArrowRight")                                               \
  KEY(Down, 40, DOWN, 264, "ArrowDown")                                                  \
  KEY(Insert, 45, INSERT, 260, "Insert")                                                 \
  KEY(Delete, 46, DELETE, 261, "Delete")                                                 \
  /* Digits: kKey0 + n is the digit n. */                                                \
  KEY(0, 48, 0, 48, "Digit0")                                                            \
  KEY(1, 49, 1, 49, "Digit1")                                                            \
  KEY(2, 50, 2, 50, "Digit2")                                                            \
  KEY(3, 51, 3, 51, "Digit3")                                                            \
  KEY(4, 52, 4, 52, "Digit4")                                                            \
  KEY(5, 53, 5, 53, "Digit5")                                                            \
  KEY(6, 54, 6, 54, "Digit6")                                                            \
  KEY(7, 55, 7, 55, "Digit7")                                                            \
  KEY(8, 56, 8, 56, "Digit8")                                                            \
  KEY(9, 57, 9, 57, "Digit9")                                                            \
  /* Letters: kKeyA + n is the n-th letter after A. */                                   \
  KEY(A, 65, A, 65, "KeyA")                                                              \
  KEY(B, 66, B, 66, "KeyB")                                                              \
  KEY(C, 67, C, 67, "KeyC")                                                              \
  KEY(D, 68, D, 68, "KeyD")                                                              \
  KEY(E, 69, E, 69, "KeyE")                                                              \
  KEY(F, 70, F, 70, "KeyF")                                                              \
  KEY(G, 71, G, 71, "KeyG")                                                              \
  KEY(H, 72, H, 72, "KeyH")                                                              \
  KEY(I, 73, I, 73, "KeyI")                                                              \
  KEY(J, 74, J, 74, "KeyJ")                                                              \
  KEY(K, 75, K, 75, "KeyK")                                                              \
  KEY(L, 76, L, 76, "KeyL")                                                              \
  KEY(M, 77, M, 77, "KeyM")                                                              \
  KEY(N, 78, N, 78, "KeyN")                                                              \
  KEY(O, 79, O, 79, "KeyO")                                                              \
  KEY(P, 80, P, 80, "KeyP")                                                              \
  KEY(Q, 81, Q, 81, "KeyQ")                                                              \
  KEY(R, 82, R, 82, "KeyR")                                                              \
  KEY(S, 83, S, 83, "KeyS")                                                              \
  KEY(T, 84, T, 84, "KeyT")                                                              \
  KEY(U, 85, U, 85, "KeyU")                                                              \
  KEY(V, 86, V, 86, "KeyV")                                                              \
  KEY(W, 87, W, 87, "KeyW")                                                              \
  KEY(X, 88, X, 88, "KeyX")                                                              \
  KEY(Y, 89, Y, 89, "KeyY")                                                              \
  KEY(Z, 90, Z, 90, "KeyZ")                                                              \
  /* The keypad: kKeyKeypad0 + n is its digit n, whether or not Num Lock is on. */        \
  KEY(Keypad0, 96, KP_0, 320, "Numpad0")                                                 \
  KEY(Keypad1, 97, KP_1, 321, "Numpad1")                                                 \
  KEY(Keypad2, 98, KP_2, 322, "Numpad2")                                                 \
  KEY(Keypad3, 99, KP_3, 323, "Numpad3")                                                 \
  KEY(Keypad4, 100, KP_4, 324, "Numpad4")                                                \
  KEY(Keypad5, 101, KP_5, 325, "Numpad5")                                                \
  KEY(Keypad6, 102, KP_6, 326, "Numpad6")                                                \
  KEY(Keypad7, 103, KP_7, 327, "Numpad7")                                                \
  KEY(Keypad8, 104, KP_8, 328, "Numpad8")                                                \
  KEY(Keypad9, 105, KP_9, 329, "Numpad9")                                                \
  KEY(KeypadMultiply, 106, KP_MULTIPLY, 332, "NumpadMultiply")                           \
  KEY(KeypadAdd, 107, KP_ADD, 334, "NumpadAdd")                                          \
  KEY(KeypadSubtract, 109, KP_SUBTRACT, 333, "NumpadSubtract")                           \
  KEY(KeypadDecimal, 110, KP_DECIMAL, 330, "NumpadDecimal")                              \
  KEY(KeypadDivide, 111, KP_DIVIDE, 331, "NumpadDivide")                                 \
  /* Function keys: kKeyF1 + n - 1 is Fn, up to F12. */                                  \
  KEY(F1, 112, F1, 290, "F1")                                                            \
  KEY(F2, 113, F2, 291, "F2")                                                            \
  KEY(F3, 114, F3, 292, "F3")                                                            \
  KEY(F4, 115, F4, 293, "F4")                                                            \
  KEY(F5, 116, F5, 294, "F5")                                                            \
  KEY(F6, 117, F6, 295, "F6")                                                            \
  KEY(F7, 118, F7, 296, "F7")                                                            \
  KEY(F8, 119, F8, 297, "F8")                                                            \
  KEY(F9, 120, F9, 298, "F9")                                                            \
  KEY(F10, 121, F10, 299, "F10")                                                         \
  KEY(F11, 122, F11, 300, "F11")                                                         \
  KEY(F12, 123, F12, 301, "F12")                                                         \
  /* The two sides of shift and control, told apart. */                                  \
  KEY(LeftShift, 160, LEFT_SHIFT, 340, "ShiftLeft")                                      \
  KEY(RightShift, 161, RIGHT_SHIFT, 344, "ShiftRight")                                   \
  KEY(LeftControl, 162, LEFT_CONTROL, 341, "ControlLeft")                                \
  KEY(RightControl, 163, RIGHT_CONTROL, 345, "ControlRight")                             \
  /* Punctuation, named after the key on a US layout. */                                 \
  KEY(Semicolon, 186, SEMICOLON, 59, "Semicolon")                                        \
  KEY(Equals, 187, EQUAL, 61, "Equal")                                                   \
  KEY(Comma, 188, COMMA, 44, "Comma")                                                    \
  KEY(Minus, 189, MINUS, 45, "Minus")                                                    \
  KEY(Period, 190, PERIOD, 46, "Period")                                                 \
  KEY(Slash, 191, SLASH, 47, "Slash")                                                    \
  KEY(Tilde, 192, GRAVE_ACCENT, 96, "Backquote")                                         \
  KEY(LeftBracket, 219, LEFT_BRACKET, 91, "BracketLeft")                                 \
  KEY(Backslash, 220, BACKSLASH, 92, "Backslash")                                        \
  KEY(RightBracket, 221, RIGHT_BRACKET, 93, "BracketRight")                              \
  KEY(Quote, 222, APOSTROPHE, 39, "Quote")

// The mouse buttons, as the host numbers them (the first three keys), X-macro as above:
//   name        the framework's name, kMouse<name>
//   host        the host number applications read
//   glfwName    GLFW_MOUSE_BUTTON_<glfwName>, the desktop's button; the desktop checks glfwButton
//   glfwButton  its value as a plain number
//   browser     MouseEvent.button, the browser's (0 left, 1 middle, 2 right)
#define HURLBANE_MOUSE_BUTTON_TABLE(BUTTON) \
  BUTTON(Left, 1, LEFT, 0, 0)               \
  BUTTON(Right, 2, RIGHT, 1, 2)             \
  BUTTON(Middle, 3, MIDDLE, 2, 1)

// The key of a row, as the platforms' translations read it.
struct HostKeyRow {
  int host;
  int glfwKey;       // -1: no key of the desktop's
  const char* code;  // "": no key of the browser's
};

#define HURLBANE_KEY_ROW(name, host, glfwName, glfwKey, code) HostKeyRow{host, glfwKey, code},
inline constexpr HostKeyRow kHostKeyRows[] = {HURLBANE_KEY_TABLE(HURLBANE_KEY_ROW)};
#undef HURLBANE_KEY_ROW

// The mouse button of a row, as the platforms' translations read it.
struct HostMouseButtonRow {
  int host;
  int glfwButton;
  int browserButton;
};

#define HURLBANE_MOUSE_BUTTON_ROW(name, host, glfwName, glfwButton, browser) \
  HostMouseButtonRow{host, glfwButton, browser},
inline constexpr HostMouseButtonRow kHostMouseButtonRows[] = {
    HURLBANE_MOUSE_BUTTON_TABLE(HURLBANE_MOUSE_BUTTON_ROW)};
#undef HURLBANE_MOUSE_BUTTON_ROW
