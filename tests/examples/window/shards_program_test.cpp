// The shards example as a whole program on the virtual display, started in a working directory
// without a data/ folder so that it reads the data/ its build placed beside it (the staged
// TrueType font among them): its window, the ship, the rocks and the score in pixels, Space firing
// a shot, and Escape ending the program with status 0 and nothing printed (a font that failed to
// load would say so).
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

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kStartLimitSeconds = 60;
constexpr double kScreenLimitSeconds = 30;
constexpr double kExitLimitSeconds = 30;

struct Rgb {
  int r, g, b;
};

// What the game draws in.
constexpr Rgb kShip = {120, 230, 255};
constexpr Rgb kRock = {220, 220, 230};
constexpr Rgb kBullet = {255, 230, 120};

struct Screen {
  bool valid = false;
  std::string rgb;  // kWidth * kHeight * 3 bytes, rows from the top

  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * kWidth + x) * 3;
    return {static_cast<unsigned char>(rgb[i]), static_cast<unsigned char>(rgb[i + 1]),
            static_cast<unsigned char>(rgb[i + 2])};
  }
  // Pixels of exactly colour (within 3 a channel) in the box from (x0, y0) to (x1, y1), exclusive.
  int Count(const Rgb& want, int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Rgb p = At(x, y);
        if (std::abs(p.r - want.r) <= 3 && std::abs(p.g - want.g) <= 3 &&
            std::abs(p.b - want.b) <= 3) {
          count += 1;
        }
      }
    }
    return count;
  }
  // Pixels brighter than the background in every channel: text drawn in white, smoothed.
  int Bright(int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Rgb p = At(x, y);
        if (p.r > 128 && p.g > 128 && p.b > 128)
          count += 1;
      }
    }
    return count;
  }
};

void prepareNothing(const fs::path& /*folder*/) {}

class ShardsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "needs a display (run under xvfb-run)";
  }

  Screen Shot() {
    Screen screen;
    screen.rgb =
        CommandOutput("timeout 20 import -window " + window_ + " -depth 8 rgb:- 2>/dev/null");
    screen.valid = screen.rgb.size() == static_cast<size_t>(kWidth) * kHeight * 3;
    return screen;
  }

  Screen WaitFor(const std::function<bool(const Screen&)>& want, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Screen s;
    do {
      s = Shot();
      if (s.valid && want(s))
        return s;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline && game_.Running());
    return s;
  }

  void Key(const char* action, const char* key) {
    CommandSucceeds(std::string("xdotool ") + action + " --window " + window_ + " " + key);
  }

  GameProcess game_{"shards", prepareNothing, HURLBANE_SHARDS_BINARY};
  std::string window_;
};

TEST_F(ShardsProgram, ShowsShipRocksAndScoreFiresAndQuitsOnEscape) {
  ASSERT_TRUE(game_.Started());
  const std::string found =
      CommandOutput("timeout " + std::to_string(static_cast<int>(kStartLimitSeconds)) +
                    " xdotool search --sync --name '^SHARDS$' 2>/dev/null");
  window_ = found.substr(0, found.find('\n'));
  ASSERT_FALSE(window_.empty()) << "no window titled SHARDS; output: " << game_.Output();
  EXPECT_EQ(CommandOutput("xdotool getwindowgeometry " + window_ + " | grep Geometry"),
            "  Geometry: 640x480\n");
  CommandSucceeds("xdotool windowfocus --sync " + window_);

  // The ship at the centre (it blinks while new: wait for a frame that shows it), the rocks'
  // outlines elsewhere, the score's "0" at the top left in the TrueType font.
  Screen s = WaitFor([](const Screen& q) { return q.Count(kShip, 300, 220, 340, 260) > 10; },
                     kScreenLimitSeconds);
  ASSERT_TRUE(s.valid) << "no screenshot";
  EXPECT_GT(s.Count(kShip, 300, 220, 340, 260), 10) << "no ship at the centre";
  EXPECT_GT(s.Count(kRock, 0, 0, kWidth, kHeight), 100) << "no rock outlines";
  EXPECT_GT(s.Bright(10, 10, 40, 40), 10) << "no score at the top left";

  // Space fires: a shot leaves the ship's nose, upwards.
  Key("key", "space");
  s = WaitFor([](const Screen& q) { return q.Count(kBullet, 0, 0, kWidth, kHeight) > 0; },
              kScreenLimitSeconds);
  EXPECT_GT(s.Count(kBullet, 0, 0, kWidth, kHeight), 0) << "no shot after Space";

  ASSERT_TRUE(game_.Running()) << game_.Output();
  Key("key", "Escape");
  ASSERT_TRUE(game_.WaitForExit(kExitLimitSeconds)) << "still running after Escape";
  EXPECT_TRUE(WIFEXITED(game_.Status())) << "status " << game_.Status();
  EXPECT_EQ(WEXITSTATUS(game_.Status()), 0);
  EXPECT_EQ(game_.Output(), "");
}

}  // namespace
