// The breakout example as a whole program on the virtual display: started in a working directory
// without a data/ folder, so it reads the data/ its build placed beside it; found by its title,
// read back with ImageMagick's import and driven with xdotool. Its window size and title, the wall, paddle and ball in pixels, a held key
// moving the paddle, Space serving the ball, and Escape ending the program with status 0.
//
// The waits poll the screen until what is expected shows up, with generous limits for a loaded
// machine; they are guards, not measurements.
#include "tests/support/game_process.h"
#include "tests/support/shell_command.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 600;
constexpr double kStartLimitSeconds = 60;
constexpr double kScreenLimitSeconds = 30;
constexpr double kExitLimitSeconds = 30;
constexpr int kTolerance = 3;  // per channel, for colours read back from the screen

struct Rgb {
  int r, g, b;
};

// What the game draws, where it draws it.
constexpr Rgb kBackground = {12, 12, 28};
constexpr Rgb kPaddle = {90, 220, 255};
constexpr Rgb kBall = {255, 255, 255};
constexpr int kPaddleTop = 560;
constexpr int kPaddleHeight = 12;
constexpr int kPaddleWidth = 72;
constexpr int kPaddleStartLeft = 204;  // centred in 480
constexpr int kBallSize = 8;
constexpr int kWallLeft = 18;
constexpr int kWallTop = 60;
constexpr int kBrickWidth = 52;
constexpr int kBrickHeight = 16;
constexpr int kBrickPitchX = 56;
constexpr int kBrickPitchY = 20;
constexpr int kColumns = 8;
constexpr Rgb kRowColours[] = {{230, 60, 60}, {240, 140, 50}, {230, 210, 60},
                               {80, 200, 90}, {70, 140, 240}, {160, 90, 220}};

struct Screen {
  bool valid = false;
  std::string rgb;  // kWidth * kHeight * 3 bytes, rows from the top

  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * kWidth + x) * 3;
    return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
            static_cast<unsigned char>(rgb[i + 2])};
  }
  bool Is(int x, int y, const Rgb& want) const {
    const Rgb p = At(x, y);
    return std::abs(p.r - want.r) <= kTolerance && std::abs(p.g - want.g) <= kTolerance &&
           std::abs(p.b - want.b) <= kTolerance;
  }
  // The leftmost and rightmost paddle-coloured pixels on the paddle's middle line; -1 when none.
  int PaddleLeft() const {
    for (int x = 0; x < kWidth; ++x) {
      if (Is(x, kPaddleTop + kPaddleHeight / 2, kPaddle)) return x;
    }
    return -1;
  }
  int PaddleRight() const {
    for (int x = kWidth - 1; x >= 0; --x) {
      if (Is(x, kPaddleTop + kPaddleHeight / 2, kPaddle)) return x;
    }
    return -1;
  }
  // The ball's 8 x 8 square resting on the paddle, centred on it.
  bool BallOnPaddle() const {
    const int left = PaddleLeft();
    if (left < 0) return false;
    const int ballLeft = left + (kPaddleWidth - kBallSize) / 2;
    for (int y = kPaddleTop - kBallSize; y < kPaddleTop; ++y) {
      for (int x = ballLeft; x < ballLeft + kBallSize; ++x) {
        if (!Is(x, y, kBall)) return false;
      }
    }
    return true;
  }
};

// Nothing in the working directory: the program finds its sounds and the default font in the data/
// that hurlbane_add_app placed beside it, as a player starting it from anywhere would.
void prepareNothing(const fs::path& /*folder*/) {}

class BreakoutProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  }

  Screen Shot() {
    Screen screen;
    screen.rgb =
        CommandOutput("timeout 20 import -window " + window_ + " -depth 8 rgb:- 2>/dev/null");
    screen.valid = screen.rgb.size() == static_cast<size_t>(kWidth) * kHeight * 3;
    return screen;
  }

  // Takes screenshots until one satisfies want or the limit passes; returns the last one.
  Screen WaitFor(const std::function<bool(const Screen&)>& want, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Screen s;
    do {
      s = Shot();
      if (s.valid && want(s)) return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline && game_.Running());
    return s;
  }

  void Key(const char* action, const char* key) {
    CommandSucceeds(std::string("xdotool ") + action + " --window " + window_ + " " + key);
  }

  GameProcess game_{"breakout", prepareNothing, HURLBANE_BREAKOUT_BINARY};
  std::string window_;
};

TEST_F(BreakoutProgram, ShowsTheWallMovesThePaddleServesAndQuitsOnEscape) {
  ASSERT_TRUE(game_.Started());
  const std::string found =
      CommandOutput("timeout " + std::to_string(static_cast<int>(kStartLimitSeconds)) +
                    " xdotool search --sync --name '^BREAKOUT$' 2>/dev/null");
  window_ = found.substr(0, found.find('\n'));
  ASSERT_FALSE(window_.empty()) << "no window titled BREAKOUT; output: " << game_.Output();
  EXPECT_EQ(CommandOutput("xdotool getwindowgeometry " + window_ + " | grep Geometry"),
            "  Geometry: 480x600\n");
  CommandSucceeds("xdotool windowfocus --sync " + window_);

  // The first picture: the paddle centred at the bottom with the ball on it, every brick of the
  // wall in its row's colour, the background around them.
  Screen s = WaitFor([](const Screen& q) { return q.BallOnPaddle(); }, kScreenLimitSeconds);
  ASSERT_TRUE(s.valid) << "no screenshot";
  EXPECT_EQ(s.PaddleLeft(), kPaddleStartLeft);
  EXPECT_EQ(s.PaddleRight(), kPaddleStartLeft + kPaddleWidth - 1);
  EXPECT_TRUE(s.BallOnPaddle());
  for (int row = 0; row < 6; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int x = kWallLeft + column * kBrickPitchX;
      const int y = kWallTop + row * kBrickPitchY;
      EXPECT_TRUE(s.Is(x, y, kRowColours[row])) << "top-left of brick " << row << ", " << column;
      EXPECT_TRUE(s.Is(x + kBrickWidth - 1, y + kBrickHeight - 1, kRowColours[row]))
          << "bottom-right of brick " << row << ", " << column;
      EXPECT_TRUE(s.Is(x + kBrickWidth, y, kBackground))
          << "gap right of " << row << ", " << column;
    }
  }
  EXPECT_TRUE(s.Is(2, 300, kBackground));

  // A held Left moves the paddle, and the ball with it, until the window's left edge stops it.
  Key("keydown", "Left");
  s = WaitFor([](const Screen& q) { return q.PaddleLeft() == 0; }, kScreenLimitSeconds);
  Key("keyup", "Left");
  EXPECT_EQ(s.PaddleLeft(), 0) << "the paddle did not reach the left edge while Left was held";
  EXPECT_EQ(s.PaddleRight(), kPaddleWidth - 1) << "the paddle keeps its width";
  EXPECT_TRUE(s.BallOnPaddle()) << "the ball rides on the paddle until it is served";

  // Space serves: the ball leaves the paddle.
  Key("key", "space");
  s = WaitFor([](const Screen& q) { return !q.BallOnPaddle(); }, kScreenLimitSeconds);
  EXPECT_FALSE(s.BallOnPaddle()) << "the ball stayed on the paddle after Space";

  // Escape ends the program through qv_app_Quit, with status 0 and nothing reported.
  ASSERT_TRUE(game_.Running()) << game_.Output();
  Key("key", "Escape");
  ASSERT_TRUE(game_.WaitForExit(kExitLimitSeconds)) << "still running after Escape";
  EXPECT_TRUE(WIFEXITED(game_.Status())) << "status " << game_.Status();
  EXPECT_EQ(WEXITSTATUS(game_.Status()), 0);
  EXPECT_EQ(game_.Output(), "");
}

}  // namespace
