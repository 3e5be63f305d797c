// TestWindow: a real GLFW window with its OpenGL context current, for tests that draw with the
// real driver and read the pixels back. Owns GLFW while it is open.
//
// Use, in a test:
//   TestWindow window;
//   HURLBANE_OPEN_TEST_WINDOW_OR_SKIP(window);   // skips the test when there is no display
//   gxtkGraphics* device = new gxtkGraphics;     // glApi holds the real OpenGL table
//   device->width = window.FramebufferWidth(); device->height = window.FramebufferHeight();
//   device->BeginRender(); ...; device->EndRender();
//   TestPixel pixel = window.ReadPixel(10, 20);  // top-left origin, from the back buffer
//
// The window is 640 x 480, not resizable, with no depth or stencil buffer, hidden unless Open is
// asked for a visible one, and titled "HURLBANE test" (not the game's title). One TestWindow at a
// time, and nothing else in the program uses GLFW meanwhile: Open initialises GLFW and Close (or
// the destructor) terminates it. Pixels are read before the buffers are swapped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GLFWwindow;

// The kind of context a TestWindow opens: desktop OpenGL of any version, or OpenGL ES 2.0.
enum class TestContext { kOpenGl, kOpenGlEs2 };

struct TestPixel {
  uint8_t red, green, blue, alpha;
};

class TestWindow {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;

  TestWindow() = default;
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  // Opens the window and makes its context current. False when GLFW or the window cannot start
  // (no display, or no driver for the context asked for); Failure() then says why.
  bool Open(bool visible = false, TestContext context = TestContext::kOpenGl);
  void Close();
  const std::string& Failure() const { return failure_; }

  GLFWwindow* Handle() const { return window_; }
  int FramebufferWidth() const;
  int FramebufferHeight() const;

  // The pixel at (x, y), counted from the top-left corner of the framebuffer.
  TestPixel ReadPixel(int x, int y) const;
  // RGBA bytes of the rectangle whose top-left corner is (x, y), rows from top to bottom.
  std::vector<uint8_t> ReadPixels(int x, int y, int width, int height) const;
  void SwapBuffers();

 private:
  GLFWwindow* window_ = nullptr;
  bool glfwStarted_ = false;
  std::string failure_;
};

// Opens window, or skips the running test with the reason when there is no display. Use inside a
// test body that includes gtest.
#define HURLBANE_OPEN_TEST_WINDOW_OR_SKIP(window) \
  if (!(window).Open()) GTEST_SKIP() << "no window: " << (window).Failure()
