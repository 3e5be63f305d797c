// The breakout game on the real main loop with the scripted platform and the recording OpenGL:
// a served ball breaks bricks, and Escape saves a new best score in the state file while a higher
// saved best is left alone.
#include "examples/breakout/breakout.h"

#include "framework/app.h"
#include "framework/framework_roots.h"
#include "framework/keys.h"
#include "host/program_entry.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr double kServeAt = 0.2;   // seconds on the scripted clock
constexpr double kEscapeAt = 4.0;  // long enough for the ball to reach the wall from the paddle
constexpr double kCloseAt = 4.5;

std::string readState() {
  std::ifstream in(".tavrikstate", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool isPositiveNumber(const std::string& text) {
  if (text.empty() || text[0] == '0') return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

class Breakout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Enter());
    fs::copy(fs::path(HURLBANE_SOURCE_DIR) / "examples" / "breakout" / "data", "data",
             fs::copy_options::recursive);
    InitFrameworkGlobals();
  }

  void TearDown() override { InitFrameworkGlobals(); }

  // One game on a fresh window and clock: Space serves, the paddle stays put, Escape ends it.
  void Play() {
    ScriptedPlatform platform;
    RecordingGl gl;
    InitFrameworkGlobals();
    (new qv_breakout_Breakout)->CreateAppDevice();
    platform.QueueKey(kServeAt, kKeySpace, kInputPress);
    platform.QueueKey(kServeAt + 0.1, kKeySpace, kInputRelease);
    platform.QueueKey(kEscapeAt, kKeyEscape, kInputPress);
    platform.ScheduleWindow(kCloseAt, false, true);
    hostRunLoop();
    EXPECT_FALSE(platform.hitOpenCheckLimit);
    hostApp = nullptr;
    hostRunLoop = nullptr;
  }

 private:
  TemporaryFolder folder_{"breakout"};
};

TEST_F(Breakout, EscapeSavesANewBestAndKeepsAHigherOne) {
  enum class Expect {
    Raised,    // a new best above the one before
    Replaced,  // the state before counts as no best: a new one, whatever it is, takes its place
    Kept,      // the state before stays as it was
  };
  struct Case {
    const char* name;
    const char* before;  // nullptr: no state file
    Expect expect;
  };
  static const Case kCases[] = {
      {"first run, no state file", nullptr, Expect::Replaced},
      {"a lower best is raised", "5", Expect::Raised},
      {"a state that is not a number counts as none", "many", Expect::Replaced},
      // Read digit by digit into an int, this overflowed before its bound was checked (the
      // sanitizer build stops on it).
      {"a best past the int range counts as none", "99999999999", Expect::Replaced},
      {"a higher best is kept", "999999", Expect::Kept},
  };
  for (const Case& c : kCases) {
    fs::remove(".tavrikstate");
    if (c.before != nullptr) std::ofstream(".tavrikstate", std::ios::binary) << c.before;
    Play();
    const std::string after = readState();
    if (c.expect == Expect::Kept) {
      EXPECT_EQ(after, c.before) << c.name;
      continue;
    }
    EXPECT_TRUE(isPositiveNumber(after)) << c.name << ": " << after;
    if (c.before != nullptr) {
      EXPECT_NE(after, c.before) << c.name;
    }
    if (c.expect == Expect::Raised) {
      EXPECT_GT(std::stoll(after), std::stoll(c.before)) << c.name;
    }
  }
}

}  // namespace
