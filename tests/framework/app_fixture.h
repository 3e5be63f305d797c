// Test support for the application-facing functions: an application run on the real app device
// and main loop, with the scripted platform and the recording OpenGL table, in a temporary working
// directory with an empty data/ folder.
//
// Use:
//   TEST_F(RunningAppTest, Something) {
//     Probe* app = new Probe;              // a qv_app_App whose hooks record what they read
//     Create(app);                         // CreateAppDevice; the roots are filled
//     platform.QueueKey(0.1, kKeySpace, kInputPress);
//     RunFor(0.5);                         // the main loop until the window closes at 0.5 s
//   }
//
// The default font is missing here, so text draws nothing; everything else behaves as in a real
// program. The roots and the host globals are reset after each test.
#pragma once

#include "framework/app.h"
#include "framework/framework_roots.h"
#include "host/program_entry.h"
#include "tests/support/recording_gl.h"
#include "tests/support/scripted_platform.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

class RunningAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Enter());
    ASSERT_TRUE(std::filesystem::create_directory("data"));
    InitFrameworkGlobals();
  }

  void TearDown() override {
    InitFrameworkGlobals();
    hostApp = nullptr;
    hostRunLoop = nullptr;
  }

  void Create(qv_app_App* app) { app->CreateAppDevice(); }

  // Runs the main loop until the scripted window closes at the given time.
  void RunFor(double seconds) {
    platform.ScheduleWindow(seconds, false, true);
    hostRunLoop();
    EXPECT_FALSE(platform.hitOpenCheckLimit);
  }

  ScriptedPlatform platform;
  RecordingGl gl;

 private:
  TemporaryFolder folder_{"app"};
};
