// The application's window: title and client size, chosen per application when it is built.
// Program entry (desktop and web) reads appWindow once, when it opens the window or the canvas.
//
// Use (through framework/app_window.h in an application, or the source hurlbane_add_app makes):
//   static const bool windowSet = SetAppWindow("BREAKOUT", 480, 600);
//
// Without such a call the window is 640 x 480 and titled with the program's file name (program
// entry calls SetAppWindowProgramTitle), or "HURLBANE" when it has none.
#pragma once

// The window's size when nothing sets another. The build's web page reads these two lines too, for
// the canvas it shows before the program starts: keep each a plain number.
constexpr int kAppWindowDefaultWidth = 640;
constexpr int kAppWindowDefaultHeight = 480;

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

// Sets the title only while no SetAppWindow call has been made, whichever of the two static
// initialisers runs first: the build's name for an application that states its window in code.
bool SetAppWindowDefaultTitle(const char* title);

// Titles the window with the file name of programPath (the part after its last '/'), only while
// neither call above has given a title and the name is not empty: a program linked by hand or built
// with pkg-config, that states no window, is titled with its own name, as one built with
// hurlbane_add_app is. programPath is not owned: argv[0], which lives as long as the program.
void SetAppWindowProgramTitle(const char* programPath);
