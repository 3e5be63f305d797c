// The desktop platform over GLFW 3 and one window: clock, precise sleep, event poll and wait,
// window state, buffer swap, the input callbacks, mouse and first joystick. Program entry reaches
// it through host/platform.h only; this header is for the desktop's own tests, which open a
// window of their own and install the platform for it.
//
// Use:
//   InstallGlfwPlatform(window);   // hostPlatform now reaches this window
//   ...                            // the main loop runs
//   RequestWindowClose();          // (host/platform.h) Run ends at its next pass
//
// GLFW 3 never processes events on its own: swapping buffers does not poll, so window callbacks run
// only inside PollEvents and WaitEvents. The window's focus, client size and cursor position are
// read from the window once, at install, and then kept from those callbacks, so the main loop
// never waits on the display server for them. The platform does not own the window: program entry
// destroys it through ClosePlatform.
#pragma once

struct GLFWwindow;

// Makes the GLFW platform for window and installs it as hostPlatform. The window must stay open
// until the process ends; a second call replaces the window the platform reaches.
void InstallGlfwPlatform(GLFWwindow* window);
