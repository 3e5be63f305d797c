// The application's window: title and client size, chosen per application when it is built.
// Program entry (desktop and web) reads appWindow once, when it opens the window or the canvas.
//
// Use (an application's build does this through a generated source file; nobody else writes it):
//   static const bool windowSet = SetAppWindow("BREAKOUT", 480, 640);
//
// Without such a call the window is the game's own: "HURLBANE", 640 x 480.
#pragma once

struct AppWindow {
  const char* title;  // not owned: points at a string literal of the application's build
  int width;          // client area in pixels, at least 1
  int height;
};

// Constant-initialised, so a static initialiser in the application may set it before main runs.
extern AppWindow appWindow;

// Sets the window title and client size; sizes below 1 keep the current size. Returns true, so
// that a namespace-scope initialiser can call it.
bool SetAppWindow(const char* title, int width, int height);
