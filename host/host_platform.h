// HostPlatform: the one seam between the host layer and the window system. The main loop, the
// input device and program entry reach the clock, sleep, event poll, window state and joystick
// only through hostPlatform, so tests can script them with a fake.
//
// The real implementation (host/glfw_platform.cpp) wraps GLFW 3 and one window; it is installed by
// program entry once the window exists.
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
