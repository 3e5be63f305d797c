// The GLFW 3 platform: one window, its callbacks routed to hostApp's input device, the monotonic
// clock and a sleep to an absolute deadline.
#include "host/glfw_platform.h"

#include "host/app.h"
#include "host/host_platform.h"
#include "host/input.h"
#include "host/program_entry.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace {

constexpr long kNanosPerSecond = 1000000000L;

// ---------------------------------------------------------------------------------------------
// Window callbacks: they run only inside glfwPollEvents and glfwWaitEvents, between events.

gxtkInput* callbackInput() { return hostApp != nullptr ? hostApp->input : nullptr; }

void onKey(GLFWwindow*, int key, int /*scancode*/, int action, int /*mods*/) {
  if (gxtkInput* input = callbackInput()) input->OnKeyEvent(key, action);
}

// GLFW 3 reports characters without an action; every one is a press (held keys repeat).
void onChar(GLFWwindow*, unsigned int codepoint) {
  if (gxtkInput* input = callbackInput()) {
    input->OnCharEvent(static_cast<int>(codepoint), GLFW_PRESS);
  }
}

void onMouseButton(GLFWwindow*, int button, int action, int /*mods*/) {
  if (gxtkInput* input = callbackInput()) input->OnMouseButtonEvent(button, action);
}

// Focus changes arrive as events, like key events, so the main loop learns of them at its poll.
void onFocus(GLFWwindow*, int focused);

// The window is not resizable and is redrawn every frame: size and refresh events need nothing.
void onWindowSize(GLFWwindow*, int, int) {}
void onWindowRefresh(GLFWwindow*) {}

// ---------------------------------------------------------------------------------------------

class GlfwPlatform : public HostPlatform {
 public:
  double Time() override { return glfwGetTime(); }

  // Sleeps until an absolute deadline on the monotonic clock, which glfwGetTime also reads, so a
  // signal that interrupts the sleep neither shortens nor stretches it. Events are not touched:
  // they wait for the next poll.
  void Sleep(double seconds) override {
    if (!(seconds > 0)) return;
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

  void WindowSize(int* width, int* height) override {
    *width = 0;
    *height = 0;
    if (window != nullptr) glfwGetWindowSize(window, width, height);
  }

  void SwapBuffers() override { glfwSwapBuffers(window); }

  // GLFW 3 always reports held keys as GLFW_REPEAT; the input device treats those as repeated
  // presses, so there is nothing to switch on.
  void InstallCallbacks() override {
    glfwSetKeyCallback(window, onKey);
    glfwSetCharCallback(window, onChar);
    glfwSetMouseButtonCallback(window, onMouseButton);
    glfwSetWindowSizeCallback(window, onWindowSize);
    glfwSetWindowRefreshCallback(window, onWindowRefresh);
    glfwSetWindowFocusCallback(window, onFocus);
    focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0;
  }

  bool MousePosition(int* x, int* y) override {
    *x = 0;
    *y = 0;
    if (!WindowOpen()) return false;
    double cursorX = 0, cursorY = 0;
    glfwGetCursorPos(window, &cursorX, &cursorY);
    *x = static_cast<int>(cursorX);
    *y = static_cast<int>(cursorY);
    return true;
  }

  int JoystickAxes(float* axes, int max) override {
    int count = 0;
    const float* values = glfwGetJoystickAxes(GLFW_JOYSTICK_1, &count);
    if (values == nullptr) return 0;
    std::copy(values, values + std::min(count, max), axes);
    return count;
  }

  int JoystickButtons(unsigned char* pressed, int max) override {
    int count = 0;
    const unsigned char* values = glfwGetJoystickButtons(GLFW_JOYSTICK_1, &count);
    if (values == nullptr) return 0;
    std::copy(values, values + std::min(count, max), pressed);
    return count;
  }

  GLFWwindow* window = nullptr;  // not owned: destroyed by glfwTerminate at shutdown
  bool focused = false;          // kept by onFocus once the callbacks are installed
};

GlfwPlatform glfwPlatform;

void onFocus(GLFWwindow*, int isFocused) { glfwPlatform.focused = isFocused != 0; }

}  // namespace

void InstallGlfwPlatform(GLFWwindow* window) {
  glfwPlatform.window = window;
  glfwPlatform.focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) != 0;
  hostPlatform = &glfwPlatform;
}

void RequestWindowClose() {
  if (glfwPlatform.window != nullptr) glfwSetWindowShouldClose(glfwPlatform.window, GLFW_TRUE);
}
