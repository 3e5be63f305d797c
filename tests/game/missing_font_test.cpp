// The game with its data/ folder missing or its default font missing, cut short or replaced by
// noise: it starts, plays and restarts exactly as with the font, and its end screen draws no text.
// Driven through the real framework and graphics device, with the scripted platform for the clock
// and keys and the recording OpenGL for what each frame drew.
#include "framework/framework_roots.h"
#include "framework/list.h"
#include "game/block.h"
#include "game/drovex.h"
#include "host/app.h"
#include "host/program_entry.h"
#include "tests/game/frame_log.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

constexpr int kPress = kInputPress;
constexpr int kRelease = kInputRelease;
constexpr int kHostKeyR = 82;
constexpr int kHostKeyLeft = 37;

// A PNG's 8-byte signature and its 25-byte header chunk: the first pixel data starts after them.
constexpr size_t kPngHeaderEnd = 33;

// A clock value whose millisecond count is ms; the margin keeps the truncation off a boundary.
double secondsAt(int ms) { return ms / 1000.0 + 0.0002; }

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes noise(size_t n) {
  Bytes bytes(n);
  uint32_t seed = 99;
  for (char& b : bytes) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// What a frame drew: untextured quads (player, blocks) and textured ones (glyphs).
struct Drawn {
  int clears = 0;
  int rects = 0;
  int magentaRects = 0;
  int glyphs = 0;
};

Drawn readFrame(const RecordingGl& gl) {
  const FrameLog frame = ReadFrame(gl);
  Drawn drawn;
  drawn.clears = frame.clears;
  drawn.rects = static_cast<int>(frame.rects.size());
  drawn.magentaRects =
      static_cast<int>(std::count_if(frame.rects.begin(), frame.rects.end(), IsMagenta));
  drawn.glyphs = static_cast<int>(frame.glyphs.size());
  return drawn;
}

enum class Font { Whole, NoDataFolder, Missing, Empty, CutInHalf, CutAfterHeader, Noise };

// Sets up the working directory as the case wants it: data/ with the font whole, broken or gone.
void prepareData(const fs::path& dir, Font font) {
  if (font == Font::NoDataFolder) return;
  fs::create_directory(dir / "data");
  const Bytes whole = readFile(fs::path(HURLBANE_SOURCE_DIR) / "data" / "vexo_font.png");
  Bytes bytes;
  switch (font) {
    case Font::Whole:
      bytes = whole;
      break;
    case Font::Missing:
      return;
    case Font::Empty:
      break;
    case Font::CutInHalf:
      bytes.assign(whole.begin(), whole.begin() + whole.size() / 2);
      break;
    case Font::CutAfterHeader:
      bytes.assign(whole.begin(), whole.begin() + kPngHeaderEnd);
      break;
    case Font::Noise:
      bytes = noise(whole.size());
      break;
    case Font::NoDataFolder:
      return;
  }
  std::ofstream(dir / "data" / "vexo_font.png", std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class MissingFont : public ::testing::Test {
 protected:
  void TearDown() override { InitFrameworkGlobals(); }
};

TEST_F(MissingFont, GamePlaysAndRestartsAndItsEndScreenDrawsNoText) {
  struct Case {
    const char* name;
    Font font;
  };
  static const Case kCases[] = {
      {"font whole (the control: text is drawn)", Font::Whole},
      {"no data folder", Font::NoDataFolder},
      {"font missing from data", Font::Missing},
      {"font an empty file", Font::Empty},
      {"font cut in half", Font::CutInHalf},
      {"font cut after its header chunk", Font::CutAfterHeader},
      {"font replaced by random bytes", Font::Noise},
  };
  // "DEATH", "YOU LASTED", "1.0 SECONDS", "PRESS R TO RETRY": one glyph per character.
  const int endScreenGlyphs =
      static_cast<int>(std::string("DEATH").size() + std::string("YOU LASTED").size() +
                       std::string("1.0 SECONDS").size() + std::string("PRESS R TO RETRY").size());

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder("nofont");
    ASSERT_TRUE(folder.Enter());
    prepareData(folder.Path(), c.font);
    const bool hasFont = c.font == Font::Whole;

    ScriptedPlatform platform;
    RecordingGl gl;
    InitFrameworkGlobals();
    MarkFrameworkGlobals();
    qv_main_Drovex* game = new qv_main_Drovex();
    game->CreateAppDevice();
    platform.InstallCallbacks();

    auto frame = [&](int ms) {
      platform.now = secondsAt(ms);
      platform.PollEvents();
      hostApp->PerformUpdate();
      gl.ClearLog();
      hostApp->PerformRender();
      return readFrame(gl);
    };

    platform.now = secondsAt(1000);
    hostApp->PerformCreate();
    EXPECT_EQ(gl.texturesCreated, hasFont ? 1 : 0) << "only a whole font becomes a texture";
    Drawn drawn = frame(1017);
    EXPECT_EQ(drawn.clears, 1);
    EXPECT_EQ(drawn.magentaRects, 1) << "the player is drawn";
    EXPECT_EQ(drawn.glyphs, 0);

    // The player steers as usual.
    const float startX = game->player->position->x;
    platform.QueueKey(platform.now, kHostKeyLeft, kPress);
    frame(1034);
    platform.QueueKey(platform.now, kHostKeyLeft, kRelease);
    frame(1051);
    EXPECT_LT(game->player->position->x, startX) << "Left moved the player";

    // A block on the player ends the run: the end screen is black, with text only from a font.
    game->blocks->Append(
        (new qv_main_Block())->Init(game->player->position->x, game->player->position->y, 32, 0));
    frame(2000);
    ASSERT_EQ(game->dead, 1);
    ASSERT_EQ(game->runTime, 1000);
    for (int ms : {2017, 2034}) {
      drawn = frame(ms);
      EXPECT_EQ(drawn.clears, 1) << "end screen at " << ms;
      EXPECT_EQ(drawn.rects, 0) << "end screen at " << ms;
      EXPECT_EQ(drawn.glyphs, hasFont ? endScreenGlyphs : 0) << "end screen at " << ms;
    }

    // R starts a new run that plays like the first.
    platform.QueueKey(platform.now, kHostKeyR, kPress);
    frame(2051);
    platform.QueueKey(platform.now, kHostKeyR, kRelease);
    EXPECT_EQ(game->dead, 0) << "R restarted";
    drawn = frame(2068);
    EXPECT_EQ(drawn.magentaRects, 1) << "the player is drawn again";
    EXPECT_EQ(drawn.glyphs, 0);
    EXPECT_EQ(gl.texturesCreated, hasFont ? 1 : 0) << "a broken font is not turned into textures";
    InitFrameworkGlobals();
  }
}

}  // namespace
