// Closing a real window from outside the program, as a window manager does, so that the program's
// own close handling runs (destroying the window under it would not).
#pragma once

// Sends WM_DELETE_WINDOW to the X window with this id. False when no display or libX11 is there.
bool SendDeleteWindow(unsigned long window);
