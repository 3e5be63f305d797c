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
// ASCII codes. Either shift key also reads as kKeyShift, either control key as kKeyControl. Keys
// without a name here (the alt keys, the keypad, F13 and up, the lock keys) are not reported.
#pragma once

// Mouse buttons.
constexpr int kMouseLeft = 1;
constexpr int kMouseRight = 2;
constexpr int kMouseMiddle = 3;

// Editing and control keys.
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyShift = 16;    // either shift key
constexpr int kKeyControl = 17;  // either control key
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;

// Digits: kKey0 + n is the digit n.
constexpr int kKey0 = 48;
constexpr int kKey1 = 49;
constexpr int kKey2 = 50;
constexpr int kKey3 = 51;
constexpr int kKey4 = 52;
constexpr int kKey5 = 53;
constexpr int kKey6 = 54;
constexpr int kKey7 = 55;
constexpr int kKey8 = 56;
constexpr int kKey9 = 57;

// Letters: kKeyA + n is the n-th letter after A.
constexpr int kKeyA = 65;
constexpr int kKeyB = 66;
constexpr int kKeyC = 67;
constexpr int kKeyD = 68;
constexpr int kKeyE = 69;
constexpr int kKeyF = 70;
constexpr int kKeyG = 71;
constexpr int kKeyH = 72;
constexpr int kKeyI = 73;
constexpr int kKeyJ = 74;
constexpr int kKeyK = 75;
constexpr int kKeyL = 76;
constexpr int kKeyM = 77;
constexpr int kKeyN = 78;
constexpr int kKeyO = 79;
constexpr int kKeyP = 80;
constexpr int kKeyQ = 81;
constexpr int kKeyR = 82;
constexpr int kKeyS = 83;
constexpr int kKeyT = 84;
constexpr int kKeyU = 85;
constexpr int kKeyV = 86;
constexpr int kKeyW = 87;
constexpr int kKeyX = 88;
constexpr int kKeyY = 89;
constexpr int kKeyZ = 90;

// Function keys: kKeyF1 + n - 1 is Fn, up to F12.
constexpr int kKeyF1 = 112;
constexpr int kKeyF2 = 113;
constexpr int kKeyF3 = 114;
constexpr int kKeyF4 = 115;
constexpr int kKeyF5 = 116;
constexpr int kKeyF6 = 117;
constexpr int kKeyF7 = 118;
constexpr int kKeyF8 = 119;
constexpr int kKeyF9 = 120;
constexpr int kKeyF10 = 121;
constexpr int kKeyF11 = 122;
constexpr int kKeyF12 = 123;

// The two sides of shift and control, told apart.
constexpr int kKeyLeftShift = 160;
constexpr int kKeyRightShift = 161;
constexpr int kKeyLeftControl = 162;
constexpr int kKeyRightControl = 163;

// Punctuation, named after the key on a US layout.
constexpr int kKeySemicolon = 186;
constexpr int kKeyEquals = 187;
constexpr int kKeyComma = 188;
constexpr int kKeyMinus = 189;
constexpr int kKeyPeriod = 190;
constexpr int kKeySlash = 191;
constexpr int kKeyTilde = 192;
constexpr int kKeyLeftBracket = 219;
constexpr int kKeyBackslash = 220;
constexpr int kKeyRightBracket = 221;
constexpr int kKeyQuote = 222;

// Joystick buttons of the first joystick: kJoyButton0 + n is button n, for n up to 31.
constexpr int kJoyButton0 = 256;
constexpr int kJoyButtonCount = 32;
