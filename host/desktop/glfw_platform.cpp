// The desktop platform over GLFW 3 (host/platform.h): the window system started and ended, one
// fixed-size window, its callbacks routed to hostApp's input device, the monotonic clock and a
// sleep to an absolute deadline.
#include "host/desktop/glfw_platform.h"

#include "host/app.h"
#include "host/desktop/glfw_keys.h"
#include "host/input.h"
#include "host/platform.h"
#include "host/program_entry.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

constexpr long kNanosPerSecond = 1000000000L;

// ---------------------------------------------------------------------------------------------
// Window callbacks: they run only inside glfwPollEvents and glfwWaitEvents, between events.

gxtkInput* callbackInput() {
  return hostApp != nullptr ? hostApp->input : nullptr;
}

void onKey(GLFWwindow*, int key, int /*scancode*/, int action, int /*mods*/) {
  if (gxtkInput* input = callbackInput())
    input->OnHostKeyEvent(HostKeyForGlfwKey(key), action);
}

// GLFW 3 reports characters without an action; every one is a press (held keys repeat).
void onChar(GLFWwindow*, unsigned int codepoint) {
  if (gxtkInput* input = callbackInput()) {
    input->OnCharEvent(static_cast<int>(codepoint), GLFW_PRESS);
  }
}

void onMouseButton(GLFWwindow*, int button, int action, int /*mods*/) {
  if (gxtkInput* input = callbackInput())
    input->OnHostMouseButtonEvent(HostMouseButtonForGlfwButton(button), action);
}

// Focus, size and cursor changes arrive as events, like key events, and the platform keeps what
// they report, so the main loop learns of them at its poll. Asking the window system instead would
// cost a round trip to the display server each time: the size is read before every update and
// render, the cursor before every update.
void onFocus(GLFWwindow*, int focused);
void onWindowSize(GLFWwindow*, int width, int height);
void onCursorPos(GLFWwindow*, double x, double y);

// The window is redrawn every frame: refresh events need nothing.
void onWindowRefresh(GLFWwindow*) {}

// ---------------------------------------------------------------------------------------------

class GlfwPlatform : public HostPlatform {
 public:
  double Time() override { return glfwGetTime(); }

  // Sleeps until an absolute deadline on the monotonic clock, which glfwGetTime also reads, so a
  // signal that interrupts the sleep neither shortens nor stretches it. Events are not touched:
  // they wait for the next poll.
  void Sleep(double seconds) override {
    if (!(seconds > 0))
      return;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    double whole = std::floor(seconds);
    deadline.tv_sec += static_cast<time_t>(whole);
    deadline.tv_nsec += static_cast<long>((seconds - whole) * kNanosPerSecond);
    if (deadline.tv_nsec >= kNanosPerSecond) {
      deadline.tv_sec += 1;
      deadline.tv_nsec -= kNanosPerSecond;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
  }

  void PollEvents() override { glfwPollEvents(); }
  void WaitEvents() override { glfwWaitEvents(); }

  bool WindowOpen() override { return window != nullptr && !glfwWindowShouldClose(window); }

  // The focus as the last focus event reported it. Asking the window system instead would cost a
  // round trip to the display server on every pass of the main loop, right after each wake-up.
  bool WindowActive() override { return window != nullptr && focused; }

  // The client size as the last size event reported it (read once from the window at install).
  void WindowSize(int* width, int* height) override {
    *width = window != nullptr ? clientWidth : 0;
    *height = window != nullptr ? clientHeight : 0;
  }

  void SwapBuffers() override { glfwSwapBuffers(window); }

  // GLFW 3 always reports held keys as GLFW_REPEAT; the input device treats those as repeated
  // presses, so there is nothing to switch on. The size callback is Track's: it keeps the size
  // current from the moment the window is taken.
  void InstallCallbacks() override {
    glfwSetKeyCallback(window, onKey);
    glfwSetCharCallback(window, onChar);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetWindowRefreshCallback(window, onWindowRefresh);
    glfwSetWindowFocusCallback(window, onFocus);
    focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0;
  }

  // The cursor as the last motion or enter event reported it (read once from the window at
  // install): it moves while the pointer is over the window and keeps its last place outside.
  bool MousePosition(int* x, int* y) override {
    *x = 0;
    *y = 0;
    if (!WindowOpen())
      return false;
    *x = static_cast<int>(cursorX);
    *y = static_cast<int>(cursorY);
    return true;
  }

  int JoystickAxes(float* axes, int max) override {
    int count = 0;
    const float* values = glfwGetJoystickAxes(GLFW_JOYSTICK_1, &count);
    if (values == nullptr)
      return 0;
    std::copy(values, values + std::min(count, max), axes);
    return count;
  }

  int JoystickButtons(unsigned char* pressed, int max) override {
    int count = 0;
    const unsigned char* values = glfwGetJoystickButtons(GLFW_JOYSTICK_1, &count);
    if (values == nullptr)
      return 0;
    std::copy(values, values + std::min(count, max), pressed);
    return count;
  }

  // Reads the window's state once and keeps it current from then on through its events.
  void Track(GLFWwindow* newWindow) {
    window = newWindow;
    focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0;
    glfwGetWindowSize(window, &clientWidth, &clientHeight);
    glfwGetCursorPos(window, &cursorX, &cursorY);
    glfwSetWindowSizeCallback(window, onWindowSize);
    glfwSetCursorPosCallback(window, onCursorPos);
  }

  GLFWwindow* window = nullptr;           // not owned: destroyed by glfwTerminate at shutdown
  bool focused = false;                   // kept by onFocus
  int clientWidth = 0, clientHeight = 0;  // kept by onWindowSize
  double cursorX = 0, cursorY = 0;        // client-area pixels, kept by onCursorPos
};

GlfwPlatform glfwPlatform;

void onFocus(GLFWwindow*, int isFocused) {
  glfwPlatform.focused = isFocused != 0;
}

void onWindowSize(GLFWwindow*, int width, int height) {
  glfwPlatform.clientWidth = width;
  glfwPlatform.clientHeight = height;
}

void onCursorPos(GLFWwindow*, double x, double y) {
  glfwPlatform.cursorX = x;
  glfwPlatform.cursorY = y;
}

// GLFW's own account of a failure, beside the fixed message on standard output.
void onGlfwError(int /*code*/, const char* description) {
  std::fprintf(stderr, "GLFW: %s\n", description);
}

// The desktop size the window is centred on; the window's own size when there is no monitor.
void desktopSize(int windowWidth, int windowHeight, int* width, int* height) {
  *width = windowWidth;
  *height = windowHeight;
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
  if (mode != nullptr) {
    *width = mode->width;
    *height = mode->height;
  }
}

// A fixed-size window with an OpenGL context of any version (so the fixed-function pipeline is
// there), centred on the desktop. Depth and stencil buffers are never used; asking for none spares
// a software renderer from clearing and carrying them (about three times faster). The window is
// shown only once it is in place, so it is never seen at the wrong position.
GLFWwindow* openWindow(const char* title, int width, int height) {
  int desktopWidth = 0, desktopHeight = 0;
  desktopSize(width, height, &desktopWidth, &desktopHeight);

  glfwWindowHint(GLFW_RESIZABLE, kPlatformWindowResizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, kPlatformWindowDepthBits);
  glfwWindowHint(GLFW_STENCIL_BITS, kPlatformWindowStencilBits);
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
  GLFWwindow* window = glfwCreateWindow(width, height, title, nullptr, nullptr);
  if (window == nullptr)
    return nullptr;

  glfwSetWindowPos(window, (desktopWidth - width) / 2, (desktopHeight - height) / 2);
  glfwSetWindowTitle(window, title);
  glfwShowWindow(window);
  glfwMakeContextCurrent(window);
  return window;
}

}  // namespace

void OpenPlatformWindow(const char* title, int width, int height) {
  glfwSetErrorCallback(onGlfwError);
  if (!glfwInit())
    FailPlatformStart("glfwInit failed");
  GLFWwindow* window = openWindow(title, width, height);
  if (window == nullptr)
    FailPlatformStart("glfwOpenWindow failed");
  InstallGlfwPlatform(window);
}

// glfwTerminate destroys the window too.
void ClosePlatform() {
  glfwTerminate();
  glfwPlatform.window = nullptr;
}

void InstallGlfwPlatform(GLFWwindow* window) {
  glfwPlatform.Track(window);
  hostPlatform = &glfwPlatform;
}

void RequestWindowClose() {
  if (glfwPlatform.window != nullptr)
    glfwSetWindowShouldClose(glfwPlatform.window, GLFW_TRUE);
}
