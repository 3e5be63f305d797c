// TestWindow: opening the GLFW window and context, and reading the framebuffer back.
#include "tests/support/test_window.h"

#include <GLFW/glfw3.h>

#include <algorithm>

namespace {

// Copies the text into a string because GLFW owns the description. Reading the error also clears
// it, so a second call for the same failure gives the fallback.
std::string lastGlfwError(const char* fallback) {
  const char* description = nullptr;
  glfwGetError(&description);
  return description != nullptr ? description : fallback;
}

}  // namespace

TestWindow::~TestWindow() { Close(); }

bool TestWindow::Open(bool visible, TestContext context) {
  // Reopening first ends any earlier window and GLFW session.
  Close();
  failure_.clear();
  if (glfwInit() != GLFW_TRUE) {
    failure_ = "glfwInit failed: " + lastGlfwError("no reason given");
    return false;
  }
  glfwStarted_ = true;
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 0);
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  if (context == TestContext::kOpenGlEs2) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 2);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  }
  window_ = glfwCreateWindow(kWidth, kHeight, "HURLBANE test", nullptr, nullptr);
  if (window_ == nullptr) {
    // The reason is fetched before Close, whose own GLFW calls could replace it.
    failure_ = "glfwCreateWindow failed: " + lastGlfwError("no reason given");
    Close();
    return false;
  }
  glfwMakeContextCurrent(window_);
  return true;
}

// Safe to repeat, and also serves an Open that started GLFW but got no window: each half is
// guarded by its own state. The window goes before glfwTerminate.
void TestWindow::Close() {
  if (window_ != nullptr) {
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window_);
    window_ = nullptr;
  }
  if (glfwStarted_) {
    glfwTerminate();
    glfwStarted_ = false;
  }
}

int TestWindow::FramebufferWidth() const {
  int width = 0, height = 0;
  // Asks GLFW because the framebuffer can differ from the window size on scaled displays; 0
  // without a window.
  if (window_ != nullptr) glfwGetFramebufferSize(window_, &width, &height);
  return width;
}

int TestWindow::FramebufferHeight() const {
  int width = 0, height = 0;
  if (window_ != nullptr) glfwGetFramebufferSize(window_, &width, &height);
  return height;
}

TestPixel TestWindow::ReadPixel(int x, int y) const {
  // Without a window ReadPixels still returns four zero bytes, so the indexing below holds.
  std::vector<uint8_t> bytes = ReadPixels(x, y, 1, 1);
  return TestPixel{bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::vector<uint8_t> TestWindow::ReadPixels(int x, int y, int width, int height) const {
  std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  if (window_ == nullptr || width <= 0 || height <= 0) return bytes;
  // OpenGL counts rows from the bottom: read the block, then flip it.
  std::vector<uint8_t> bottomUp(bytes.size());
  // Rows are packed without padding, which the rowBytes arithmetic below depends on.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // In a framebuffer 480 high, y = 20 and height = 1 read OpenGL row 459.
  glReadPixels(x, FramebufferHeight() - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
               bottomUp.data());
  size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int row = 0; row < height; ++row) {
    // With height 3, output row 0 comes from source row 2 and row 2 from row 0.
    const uint8_t* source = bottomUp.data() + rowBytes * static_cast<size_t>(height - 1 - row);
    std::copy(source, source + rowBytes, bytes.begin() + static_cast<long>(rowBytes) * row);
  }
  return bytes;
}

void TestWindow::SwapBuffers() {
  if (window_ != nullptr) glfwSwapBuffers(window_);
}
