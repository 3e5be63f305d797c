// Input for applications: keys and mouse buttons held and hit, typed characters, the mouse
// position and the first joystick's sticks, forwarded to the host input device.
//
// Use (key numbers from framework/keys.h):
//   int OnUpdate() override {
//     if (qv_input_IsKeyDown(kKeyLeft)) paddleX -= 4;        // held: read anywhere
//     if (qv_input_KeyHit(kKeySpace) > 0) Serve();            // hits: read in OnUpdate only
//     for (int c = qv_input_NextChar(); c != 0; c = qv_input_NextChar()) name.Add(c);
//     aimX = qv_input_MouseX();
//     return 0;
//   }
//
// Hits and typed characters collect between two updates and are cleared right after each
// OnUpdate, so OnRender always reads no hits: react to them in OnUpdate. The mouse position and
// the joystick are sampled just before each OnUpdate. qv_input_IsKeyDown is declared with the
// application base class in framework/app.h. Every function here raises a runtime error when
// called before the app device exists.
#pragma once

#include "framework/app.h"
#include "framework/keys.h"

// Presses of key since the last update (0 when none); a held key counts once, when it went down.
int qv_input_KeyHit(int key);
// The next character typed since the last update, oldest first, or 0 when none is left.
// Printable characters come as their code points; Backspace, Tab, Enter and Escape as their key
// numbers; Delete as 127; the arrows, Home, End, Page Up, Page Down and Insert as key + 65536.
int qv_input_NextChar();
// The mouse position in window pixels from the top-left corner, as of the last update.
float qv_input_MouseX();
float qv_input_MouseY();
// The first joystick's sticks 0 and 1, each axis from -1 to 1; 0 with no joystick. Buttons are
// keys: kJoyButton0 + n.
float qv_input_JoyX(int stick);
float qv_input_JoyY(int stick);
float qv_input_JoyZ(int stick);
