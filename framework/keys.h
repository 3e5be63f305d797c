// Named key numbers for applications: the keyboard keys, the mouse buttons and the joystick
// buttons in the host's one numbering, for qv_input_IsKeyDown and qv_input_KeyHit.
//
// Use:
//   if (qv_input_IsKeyDown(kKeyLeft)) x -= speed;          // held, read anywhere
//   if (qv_input_KeyHit(kKeySpace) > 0) Fire();            // pressed, read in OnUpdate
//   if (qv_input_IsKeyDown(kMouseLeft)) Drag();
//   if (qv_input_IsKeyDown(kJoyButton0 + 2)) Jump();       // joystick button 2
//
// The keyboard follows the Windows virtual-key numbers: letters and digits are their upper-case
// ASCII codes. Either shift key also reads as kKeyShift, either control key as kKeyControl; the
// keypad's Enter is kKeyEnter too (kKeyKeypadEnter names the same number). Keys without a name
// here (the alt keys, F13 and up, the lock keys) are not reported.
#pragma once

#include "host/key_table.h"

// Mouse buttons.
constexpr int kMouseLeft = 1;
constexpr int kMouseRight = 2;
constexpr int kMouseMiddle = 3;

// The keyboard: kKeyLeft, kKeySpace, kKeyA, kKey0, kKeyF1, kKeyShift... one per row of
// host/key_table.h. kKey0 + n is the digit n, kKeyA + n the n-th letter after A, kKeyF1 + n - 1
// is Fn up to F12, kKeyKeypad0 + n the keypad's digit n; kKeyKeypadMultiply, kKeyKeypadAdd,
// kKeyKeypadSubtract, kKeyKeypadDecimal and kKeyKeypadDivide are its other keys. Punctuation is
// named after the key on a US layout (kKeyTilde, kKeyQuote).
#define HURLBANE_KEY_NAME(name, host, ...) constexpr int kKey##name = host;
HURLBANE_KEY_TABLE(HURLBANE_KEY_NAME)
#undef HURLBANE_KEY_NAME

// Joystick buttons of the first joystick: kJoyButton0 + n is button n, for n up to 31.
constexpr int kJoyButton0 = 256;
constexpr int kJoyButtonCount = 32;
