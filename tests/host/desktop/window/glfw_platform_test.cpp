// The GLFW platform on a real window: the client size and the cursor position it keeps follow the
// window's events (a resize, pointer motion) once the event poll has run.
#include "host/desktop/glfw_platform.h"

#include "host/platform.h"
#include "tests/support/test_window.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Event polls allowed for the display server to deliver one change; each waits at most
// kPollWaitSeconds for an event, so a change that never comes fails the test instead of hanging.
constexpr int kMaxPolls = 200;
constexpr double kPollWaitSeconds = 0.02;
// Where the window is put on the 1024 x 768 screen, so that screen and client positions differ.
constexpr int kWindowLeft = 100;
constexpr int kWindowTop = 60;

// Installs the platform on the test window and puts the previous one back afterwards.
class GlfwPlatformWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (!window.Open(true)) GTEST_SKIP() << "no window: " << window.Failure();
    saved = hostPlatform;
    InstallGlfwPlatform(window.Handle());
  }
  void TearDown() override {
    if (window.Handle() != nullptr) hostPlatform = saved;
  }

  // Polls events until WindowSize answers (width, height) or the polls run out; returns what it
  // answered last.
  void PollUntilSize(int width, int height, int* gotWidth, int* gotHeight) {
    for (int poll = 0; poll < kMaxPolls; ++poll) {
      hostPlatform->WindowSize(gotWidth, gotHeight);
      if (*gotWidth == width && *gotHeight == height) return;
      glfwWaitEventsTimeout(kPollWaitSeconds);
    }
    hostPlatform->WindowSize(gotWidth, gotHeight);
  }

  void PollUntilCursor(int x, int y, int* gotX, int* gotY) {
    for (int poll = 0; poll < kMaxPolls; ++poll) {
      hostPlatform->MousePosition(gotX, gotY);
      if (*gotX == x && *gotY == y) return;
      glfwWaitEventsTimeout(kPollWaitSeconds);
    }
    hostPlatform->MousePosition(gotX, gotY);
  }

  TestWindow window;
  HostPlatform* saved = nullptr;
};

TEST_F(GlfwPlatformWindow, WindowSizeFollowsResizeEvents) {
  int width = 0, height = 0;
  hostPlatform->WindowSize(&width, &height);
  EXPECT_EQ(width, TestWindow::kWidth) << "read at install";
  EXPECT_EQ(height, TestWindow::kHeight) << "read at install";

  struct Case {
    const char* name;
    int width, height;
  };
  static const Case kCases[] = {
      {"narrower and lower", 320, 240},
      {"wider than at first", 800, 200},
      {"back to the first size", TestWindow::kWidth, TestWindow::kHeight},
  };
  for (const Case& c : kCases) {
    glfwSetWindowSize(window.Handle(), c.width, c.height);
    PollUntilSize(c.width, c.height, &width, &height);
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(height, c.height) << c.name;
  }
}

// The size callback was set twice, once when the platform took the window and again with the
// main loop's callbacks. It is set once, when the platform takes the window and reads its size: a
// callback put in its place afterwards stays through InstallCallbacks.
TEST_F(GlfwPlatformWindow, InstallCallbacksLeavesTheSizeCallbackAlone) {
  GLFWwindowsizefun other = [](GLFWwindow*, int, int) {};
  GLFWwindowsizefun platformsOwn = glfwSetWindowSizeCallback(window.Handle(), other);
  EXPECT_NE(platformsOwn, nullptr) << "taking the window set no size callback";

  hostPlatform->InstallCallbacks();
  GLFWwindowsizefun afterInstall = glfwSetWindowSizeCallback(window.Handle(), platformsOwn);
  EXPECT_EQ(afterInstall, other) << "InstallCallbacks set the size callback again";

  // The platform's own callback, put back, still keeps the size current.
  glfwSetWindowSize(window.Handle(), 320, 240);
  int width = 0, height = 0;
  PollUntilSize(320, 240, &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
}

TEST_F(GlfwPlatformWindow, MousePositionFollowsPointerMotion) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  glfwSetWindowPos(window.Handle(), kWindowLeft, kWindowTop);
  int left = -1, top = -1;
  for (int poll = 0; poll < kMaxPolls && (left != kWindowLeft || top != kWindowTop); ++poll) {
    glfwWaitEventsTimeout(kPollWaitSeconds);
    glfwGetWindowPos(window.Handle(), &left, &top);
  }
  ASSERT_EQ(left, kWindowLeft);
  ASSERT_EQ(top, kWindowTop);

  struct Case {
    const char* name;
    int x, y;  // client-area pixels
  };
  static const Case kCases[] = {
      {"near the top-left corner", 3, 5},
      {"in the middle", 320, 240},
      {"near the bottom-right corner", 630, 470},
  };
  for (const Case& c : kCases) {
    std::string move = "xdotool mousemove --sync " + std::to_string(kWindowLeft + c.x) + " " +
                       std::to_string(kWindowTop + c.y);
    ASSERT_EQ(std::system(move.c_str()), 0) << c.name;
    int x = -1, y = -1;
    PollUntilCursor(c.x, c.y, &x, &y);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

}  // namespace
