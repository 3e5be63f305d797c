// qv_app_Window: an application's window title and client size, stated once in its own code.
//
// Use, at namespace scope in one source file of the application (the window opens before AppMain
// runs, so the statement is a static object, not a call in AppMain):
//   const qv_app_Window window("BREAKOUT", 480, 600);
//
// A side of 0 keeps the default size (640 x 480). An application built with hurlbane_add_app may
// give TITLE, WIDTH and HEIGHT there instead; state the window in one place only.
#pragma once

// Marked maybe_unused: the statement's object is never named again, which is not a fault.
class [[maybe_unused]] qv_app_Window {
 public:
  // title: a string that lives as long as the program (a literal); width, height: client pixels.
  qv_app_Window(const char* title, int width, int height);
};
