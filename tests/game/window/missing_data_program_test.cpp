// The real game binary on a display with its data/ folder missing or its default font broken: it
// opens its window, shows the player square, follows the arrow keys and closes cleanly, without a
// runtime error. That its end screen draws no text is checked by the scripted game tests; here
// only when a block happens to end the run while the square is being steered.
//
// The waits poll the screen until what is expected shows up, with generous limits for a loaded
// machine.
#include "tests/support/game_process.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/window_close.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kPlayerSide = 8;
constexpr double kStartLimitSeconds = 60;
constexpr double kScreenLimitSeconds = 30;
constexpr double kExitLimitSeconds = 30;

// The magenta pixels of a screenshot of the window, and how many are white (blocks, text).
struct MagentaArea {
  bool valid = false;
  int count = 0;
  int white = 0;
  int left = kWidth, top = kHeight, right = -1, bottom = -1;

  bool IsPlayer() const {
    return count == kPlayerSide * kPlayerSide && right - left == kPlayerSide - 1 &&
           bottom - top == kPlayerSide - 1;
  }
};

// Reads a binary PPM of 8-bit samples, as import writes it with -depth 8.
MagentaArea findMagenta(const std::string& data) {
  MagentaArea area;
  int width = 0, height = 0, maxValue = 0, headerLength = 0;
  if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maxValue, &headerLength) != 3 ||
      width != kWidth || height != kHeight || maxValue != 255) {
    return area;
  }
  const size_t start = static_cast<size_t>(headerLength) + 1;  // one whitespace after the header
  if (data.size() < start + static_cast<size_t>(width) * height * 3) return area;
  area.valid = true;
  const unsigned char* pixels = reinterpret_cast<const unsigned char*>(data.data() + start);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * 3;
      if (p[0] > 200 && p[1] < 80 && p[2] > 200) {
        area.count += 1;
        area.left = std::min(area.left, x);
        area.right = std::max(area.right, x);
        area.top = std::min(area.top, y);
        area.bottom = std::max(area.bottom, y);
      } else if (p[0] > 200 && p[1] > 200 && p[2] > 200) {
        area.white += 1;
      }
    }
  }
  return area;
}

std::vector<char> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

enum class Data { NoFolder, FontCutInHalf, FontNoise };

// Prepares the game's working directory as the case wants.
void prepareData(Data data, const fs::path& folder) {
  const std::vector<char> font = readFile(fs::path(HURLBANE_SOURCE_DIR) / "data" / "vexo_font.png");
  if (data != Data::NoFolder) fs::create_directory(folder / "data");
  if (data == Data::FontCutInHalf) {
    writeFile(folder / "data" / "vexo_font.png",
              std::vector<char>(font.begin(), font.begin() + font.size() / 2));
  }
  if (data == Data::FontNoise) {
    std::vector<char> noise(font.size());
    uint32_t seed = 5;
    for (char& b : noise) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<char>(seed >> 24);
    }
    writeFile(folder / "data" / "vexo_font.png", noise);
  }
}

TEST(MissingDataProgram, GameRunsSteersAndClosesWithoutItsData) {
  struct Case {
    const char* name;
    Data data;
  };
  static const Case kCases[] = {
      {"no data folder", Data::NoFolder},
      {"font cut in half", Data::FontCutInHalf},
      {"font replaced by random bytes", Data::FontNoise},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The build places a data/ beside the game, which the game reads when its working directory
    // has none; without any data folder it runs as a copy kept apart from that one.
    TemporaryFolder apart("nodata-program");
    std::string program = HURLBANE_GAME_BINARY;
    if (c.data == Data::NoFolder) {
      ASSERT_TRUE(apart.Created());
      program = (apart.Path() / "hurlbane").string();
      fs::copy_file(HURLBANE_GAME_BINARY, program);
    }
    GameProcess game(
        "nodata", [&](const fs::path& folder) { prepareData(c.data, folder); }, program);
    ASSERT_TRUE(game.Started());
    const std::string found =
        CommandOutput("timeout " + std::to_string(static_cast<int>(kStartLimitSeconds)) +
                " xdotool search --sync --name '^HURLBANE$' 2>/dev/null");
    const std::string window = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window.empty()) << "no window; output: " << game.Output();
    CommandSucceeds("xdotool windowfocus --sync " + window);

    auto waitFor = [&](const std::function<bool(const MagentaArea&)>& want) {
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::duration<double>(kScreenLimitSeconds);
      MagentaArea area;
      do {
        area = findMagenta(
            CommandOutput("timeout 20 import -window " + window + " -depth 8 ppm:- 2>/dev/null"));
        if (area.valid && want(area)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      } while (std::chrono::steady_clock::now() < deadline && game.Running());
      return area;
    };

    // The run starts with the player square at the centre of the window.
    MagentaArea area = waitFor([](const MagentaArea& a) { return a.IsPlayer(); });
    ASSERT_TRUE(area.IsPlayer()) << "magenta " << area.count << "; output: " << game.Output();
    EXPECT_EQ(area.left, kWidth / 2 - kPlayerSide / 2);
    EXPECT_EQ(area.top, kHeight / 2 - kPlayerSide / 2);

    // It follows a held arrow key (a block may end the run first; then the square is gone).
    const int startLeft = area.left;
    CommandSucceeds("xdotool keydown --window " + window + " Left");
    area = waitFor(
        [&](const MagentaArea& a) { return a.count == 0 || (a.IsPlayer() && a.left < startLeft); });
    CommandSucceeds("xdotool keyup --window " + window + " Left");
    if (area.IsPlayer()) {
      EXPECT_LT(area.left, startLeft) << "the square did not move left";
    } else {
      EXPECT_EQ(area.white, 0) << "a block ended the run: without a font the end screen is black";
    }

    // Closing the window ends the program normally.
    ASSERT_TRUE(game.Running()) << "output: " << game.Output();
    ASSERT_TRUE(SendDeleteWindow(std::stoul(window)));
    ASSERT_TRUE(game.WaitForExit(kExitLimitSeconds)) << "still running after the window closed";
    EXPECT_TRUE(WIFEXITED(game.Status())) << "status " << game.Status();
    EXPECT_EQ(WEXITSTATUS(game.Status()), 0);
    EXPECT_EQ(game.Output().find("runtime error"), std::string::npos) << game.Output();
    if (c.data == Data::NoFolder) {
      EXPECT_NE(game.Output().find("Cannot load image \"data/vexo_font.png\": not found"),
                std::string::npos)
          << "the game found a data folder after all: " << game.Output();
    }
  }
}

}  // namespace
