// HostPlatform: the platform's events and clock, the part of the platform seam (host/platform.h)
// the main loop runs on. The main loop and the input device reach the clock, sleep, event poll,
// window state and joystick only through hostPlatform, so tests can script them with a fake.
//
// Each platform implements it over its window (host/desktop/glfw_platform.cpp: GLFW 3;
// host/web/web_platform.cpp: the page) and installs it in OpenPlatformWindow. A new platform
// provides every function below; its input callbacks hand hostApp's input device keys as host
// numbers (host/key_table.h), typed characters and mouse buttons with kInput actions.
#pragma once

constexpr int kJoystickMaxAxes = 6;
constexpr int kJoystickMaxButtons = 32;

class HostPlatform {
 public:
  virtual ~HostPlatform() = default;

  virtual double Time() = 0;                     // seconds on the window system's clock
  virtual void Sleep(double seconds) = 0;        // returns early if the wait is cut short
  virtual void PollEvents() = 0;                 // runs the window callbacks of pending events
  virtual void WaitEvents() = 0;                 // blocks until an event, then runs its callbacks
  virtual bool WindowOpen() = 0;                 // false once the user closed the window
  virtual bool WindowActive() = 0;               // the window has the input focus
  virtual void WindowSize(int* width, int* height) = 0;  // client area in pixels
  virtual void SwapBuffers() = 0;
  // Key repeat on, and the key, character and mouse-button callbacks routed to hostApp's input.
  virtual void InstallCallbacks() = 0;
  // Cursor position in whole client-area pixels; false (and 0, 0) when there is no window.
  virtual bool MousePosition(int* x, int* y) = 0;
  // The first joystick: fills up to max values and returns how many the device has (0: none).
  virtual int JoystickAxes(float* axes, int max) = 0;
  virtual int JoystickButtons(unsigned char* pressed, int max) = 0;
};

// The platform in use; null until program entry (or a test) installs one.
extern HostPlatform* hostPlatform;
