// The whole program on a real display: the game binary started in a working directory with its
// data/ folder, driven from outside with xdotool, read back with ImageMagick's import, and closed
// the way a window manager closes a window (WM_DELETE_WINDOW).
//
// The waits poll the screen until what is expected shows up, with generous limits for a loaded
// machine; exact timing is covered by the scripted-clock play tests.
#include "tests/support/game_process.h"
#include "tests/support/shell_command.h"
#include "tests/support/window_close.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kStartLimitSeconds = 60;
constexpr double kScreenLimitSeconds = 30;
constexpr double kRunEndLimitSeconds = 180;
constexpr double kExitLimitSeconds = 30;

struct Pixel {
  int r, g, b;
};

struct Screen {
  int width = 0, height = 0;
  std::vector<Pixel> pixels;

  const Pixel& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool isMagenta(const Pixel& p) { return p.r > 200 && p.g < 80 && p.b > 200; }
bool isWhite(const Pixel& p) { return p.r > 200 && p.g > 200 && p.b > 200; }
bool isBlack(const Pixel& p) { return p.r < 40 && p.g < 40 && p.b < 40; }

// Reads a binary PPM (8- or 16-bit samples).
bool parsePpm(const std::string& data, Screen* screen) {
  size_t pos = 0;
  auto token = [&]() {
    while (pos < data.size() && (isspace(static_cast<unsigned char>(data[pos])) || data[pos] == '#')) {
      if (data[pos] == '#') {
        while (pos < data.size() && data[pos] != '\n') ++pos;
      } else {
        ++pos;
      }
    }
    size_t start = pos;
    while (pos < data.size() && !isspace(static_cast<unsigned char>(data[pos]))) ++pos;
    return data.substr(start, pos - start);
  };
  if (token() != "P6") return false;
  const int width = std::atoi(token().c_str());
  const int height = std::atoi(token().c_str());
  const int maxValue = std::atoi(token().c_str());
  ++pos;  // the single whitespace after the header
  const int bytesPerSample = maxValue > 255 ? 2 : 1;
  const size_t needed = static_cast<size_t>(width) * height * 3 * bytesPerSample;
  if (width <= 0 || height <= 0 || maxValue <= 0 || data.size() - pos < needed) return false;
  screen->width = width;
  screen->height = height;
  screen->pixels.resize(static_cast<size_t>(width) * height);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data() + pos);
  auto sample = [&](size_t i) {
    int v = bytesPerSample == 2 ? (bytes[2 * i] << 8 | bytes[2 * i + 1]) : bytes[i];
    return v * 255 / maxValue;
  };
  for (size_t i = 0; i < screen->pixels.size(); ++i) {
    screen->pixels[i] = {sample(3 * i), sample(3 * i + 1), sample(3 * i + 2)};
  }
  return true;
}

// What a screenshot shows, reduced to what the checks need.
struct Picture {
  bool valid = false;
  int magentaCount = 0;
  int magentaLeft = kWidth, magentaTop = kHeight, magentaRight = -1, magentaBottom = -1;
  int whiteCount = 0;
  int otherCount = 0;  // neither black, white nor magenta
  bool fullWhiteSquare = false;  // some 32 x 32 area is all white
  int bandWhite[4] = {0, 0, 0, 0};  // white pixels in the four text bands
  int whiteOutsideBands = 0;
  int bandLeft[4] = {kWidth, kWidth, kWidth, kWidth};
  int bandRight[4] = {-1, -1, -1, -1};

  bool PlayerAtCentre() const {
    return magentaCount == 64 && magentaLeft == 316 && magentaTop == 236 && magentaRight == 323 &&
           magentaBottom == 243;
  }
  float PlayerX() const { return (magentaLeft + magentaRight + 1) * 0.5f; }
  bool EndScreen() const {
    if (magentaCount != 0 || whiteOutsideBands != 0) return false;
    for (int band : bandWhite) {
      if (band < 20) return false;
    }
    return true;
  }
};

constexpr int kBandTops[4] = {100, 200, 300, 400};
constexpr int kBandHeight = 16;

int bandOf(int y) {
  for (int i = 0; i < 4; ++i) {
    if (y >= kBandTops[i] && y < kBandTops[i] + kBandHeight) return i;
  }
  return -1;
}

Picture analyse(const Screen& screen) {
  Picture p;
  if (screen.width != kWidth || screen.height != kHeight) return p;
  p.valid = true;
  // Summed-area table of white pixels, for the 32 x 32 test.
  std::vector<int> sum(static_cast<size_t>(kWidth + 1) * (kHeight + 1), 0);
  auto s = [&](int x, int y) -> int& { return sum[static_cast<size_t>(y) * (kWidth + 1) + x]; };
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Pixel& px = screen.At(x, y);
      const bool white = isWhite(px);
      s(x + 1, y + 1) = s(x, y + 1) + s(x + 1, y) - s(x, y) + (white ? 1 : 0);
      if (isMagenta(px)) {
        p.magentaCount += 1;
        p.magentaLeft = std::min(p.magentaLeft, x);
        p.magentaRight = std::max(p.magentaRight, x);
        p.magentaTop = std::min(p.magentaTop, y);
        p.magentaBottom = std::max(p.magentaBottom, y);
      } else if (white) {
        p.whiteCount += 1;
        const int band = bandOf(y);
        if (band < 0) {
          p.whiteOutsideBands += 1;
        } else {
          p.bandWhite[band] += 1;
          p.bandLeft[band] = std::min(p.bandLeft[band], x);
          p.bandRight[band] = std::max(p.bandRight[band], x);
        }
      } else if (!isBlack(px)) {
        p.otherCount += 1;
      }
    }
  }
  for (int y = 0; y + 32 <= kHeight && !p.fullWhiteSquare; ++y) {
    for (int x = 0; x + 32 <= kWidth; ++x) {
      if (s(x + 32, y + 32) - s(x, y + 32) - s(x + 32, y) + s(x, y) == 32 * 32) {
        p.fullWhiteSquare = true;
        break;
      }
    }
  }
  return p;
}

// The game in a working directory with the default font in data/, as it is installed.
void prepareGameData(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  fs::create_directory(folder / "data");
  fs::copy_file(fs::path(HURLBANE_SOURCE_DIR) / "data" / "vexo_font.png",
                folder / "data" / "vexo_font.png");
}

class GameProgram : public ::testing::Test {
 protected:
  Picture Shot() {
    Screen screen;
    const std::string data =
        CommandOutput("timeout 20 import -window " + window_ + " -depth 8 ppm:- 2>/dev/null");
    if (!parsePpm(data, &screen)) return Picture{};
    return analyse(screen);
  }

  // Takes screenshots until one satisfies want or the limit passes; returns the last one.
  Picture WaitFor(const std::function<bool(const Picture&)>& want, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Picture p;
    do {
      p = Shot();
      if (p.valid && want(p)) return p;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < deadline && game_.Running());
    return p;
  }

  void KeyDown(const char* key) {
    CommandSucceeds("xdotool keydown --window " + window_ + " " + key);
  }
  void KeyUp(const char* key) { CommandSucceeds("xdotool keyup --window " + window_ + " " + key); }

  GameProcess game_{"program", prepareGameData};
  std::string window_;
};

TEST_F(GameProgram, PlaysEndsRestartsAndClosesCleanly) {
  ASSERT_TRUE(game_.Started());
  const std::string found =
      CommandOutput("timeout " + std::to_string(static_cast<int>(kStartLimitSeconds)) +
                    " xdotool search --sync --name '^HURLBANE$' 2>/dev/null");
  window_ = found.substr(0, found.find('\n'));
  ASSERT_FALSE(window_.empty()) << "no window titled HURLBANE; output: " << game_.Output();
  EXPECT_EQ(CommandOutput("xdotool getwindowgeometry " + window_ + " | grep Geometry"),
            "  Geometry: 640x480\n");
  CommandSucceeds("xdotool windowfocus --sync " + window_);

  // A run: black screen, the magenta 8 x 8 square at the centre, nothing in other colours.
  Picture p = WaitFor([](const Picture& q) { return q.PlayerAtCentre(); }, kScreenLimitSeconds);
  ASSERT_TRUE(p.PlayerAtCentre()) << "magenta " << p.magentaCount << " at " << p.magentaLeft
                                  << "," << p.magentaTop;
  EXPECT_EQ(p.otherCount, 0) << "only black, white and magenta are drawn";
  EXPECT_GT(kWidth * kHeight - p.magentaCount - p.whiteCount, kWidth * kHeight / 2)
      << "the background is black";

  // Rows of white 32 x 32 blocks come down from the top.
  p = WaitFor([](const Picture& q) { return q.fullWhiteSquare; }, kScreenLimitSeconds);
  EXPECT_TRUE(p.fullWhiteSquare) << "no block seen";
  EXPECT_EQ(p.otherCount, 0);

  // The square follows a held arrow key. A block may end the run first: then restart and retry.
  bool moved = false;
  for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
    if (!p.PlayerAtCentre()) {
      KeyDown("r");
      p = WaitFor([](const Picture& q) { return q.PlayerAtCentre(); }, kScreenLimitSeconds);
      KeyUp("r");
    }
    KeyDown("Left");
    p = WaitFor([](const Picture& q) { return q.EndScreen() || (q.magentaCount == 64 && q.PlayerX() < 300); },
                kScreenLimitSeconds);
    KeyUp("Left");
    moved = p.magentaCount == 64 && p.PlayerX() < 300;
  }
  EXPECT_TRUE(moved) << "the square did not move left while Left was held";
  EXPECT_EQ(p.magentaBottom - p.magentaTop, 7) << "the square keeps its size";
  EXPECT_EQ(p.magentaRight - p.magentaLeft, 7);
  EXPECT_EQ(p.magentaTop, 236) << "and its height on the screen";

  // Sooner or later a block hits the square: the end screen's four lines.
  p = WaitFor([](const Picture& q) { return q.EndScreen(); }, kRunEndLimitSeconds);
  ASSERT_TRUE(p.EndScreen()) << "no end screen; magenta " << p.magentaCount << ", white outside "
                             << p.whiteOutsideBands;
  // "DEATH" is 5 glyphs of 8 centred on 320; "PRESS R TO RETRY" 16.
  EXPECT_GE(p.bandLeft[0], 300);
  EXPECT_LT(p.bandRight[0], 340);
  EXPECT_GE(p.bandLeft[3], 256);
  EXPECT_LT(p.bandRight[3], 384);
  EXPECT_LT(p.bandLeft[3], p.bandLeft[1]) << "the longest line is the widest";
  EXPECT_LT(p.bandLeft[1], p.bandLeft[0]);

  // The end screen stays until R is held; then a new run starts at the centre.
  p = Shot();
  EXPECT_TRUE(p.EndScreen());
  KeyDown("r");
  p = WaitFor([](const Picture& q) { return q.PlayerAtCentre(); }, kScreenLimitSeconds);
  KeyUp("r");
  EXPECT_TRUE(p.PlayerAtCentre()) << "no new run after R";

  // Closing the window ends the program with exit code 0.
  ASSERT_TRUE(game_.Running());
  ASSERT_TRUE(SendDeleteWindow(std::stoul(window_)));
  ASSERT_TRUE(game_.WaitForExit(kExitLimitSeconds)) << "still running after the window closed";
  EXPECT_TRUE(WIFEXITED(game_.Status())) << "status " << game_.Status();
  EXPECT_EQ(WEXITSTATUS(game_.Status()), 0);
  EXPECT_EQ(game_.Output().find("runtime error"), std::string::npos) << game_.Output();
}

}  // namespace
