// The breakout game on the real main loop with the scripted platform and the recording OpenGL:
// a served ball breaks bricks, and Escape saves a new best score in the state file while a higher
// saved best is left alone.
#include "examples/breakout/breakout.h"

#include "framework/app.h"
#include "host/program_entry.h"
#include "runtime/framework_roots.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temporary_folder.h"

#include <GLFW/glfw3.h>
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
    platform.QueueKey(kServeAt, GLFW_KEY_SPACE, GLFW_PRESS);
    platform.QueueKey(kServeAt + 0.1, GLFW_KEY_SPACE, GLFW_RELEASE);
    platform.QueueKey(kEscapeAt, GLFW_KEY_ESCAPE, GLFW_PRESS);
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
  struct Case {
    const char* name;
    const char* before;  // nullptr: no state file
    bool raised;         // true: a new best above before; false: before is kept as it was
  };
  static const Case kCases[] = {
      {"first run, no state file", nullptr, true},
      {"a lower best is raised", "5", true},
      {"a state that is not a number counts as none", "many", true},
      {"a higher best is kept", "999999", false},
  };
  for (const Case& c : kCases) {
    fs::remove(".tavrikstate");
    if (c.before != nullptr) std::ofstream(".tavrikstate", std::ios::binary) << c.before;
    Play();
    const std::string after = readState();
    if (c.raised) {
      EXPECT_TRUE(isPositiveNumber(after)) << c.name << ": " << after;
      if (c.before != nullptr && isPositiveNumber(c.before)) {
        EXPECT_GT(std::stoi(after), std::stoi(c.before)) << c.name;
      }
    } else {
      EXPECT_EQ(after, c.before) << c.name;
    }
  }
}

}  // namespace
