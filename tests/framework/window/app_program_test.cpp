// Test applications on the virtual display, started through the shell in a working directory of
// their own: the report of a framework call made from an application's constructor, and an
// application that ends itself with qv_app_Quit.
#include "framework/app_device_check.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Seconds an application may run before the shell kills it: a guard against a hang, not a
// measurement.
constexpr int kGuardSeconds = 120;
constexpr char kStatusMark[] = "exit status ";

struct AppRun {
  std::string out;  // standard output (a test app has no data/, so its font load reports on stderr)
  int status = -1;  // the shell's $?: 124 when the guard ran out, 128 + n after signal n
};

AppRun runApp(const char* name, const TemporaryFolder& folder) {
  const std::string command = "cd '" + folder.Path().string() +
                              "' && ALSOFT_DRIVERS=null timeout " + std::to_string(kGuardSeconds) +
                              " '" + HURLBANE_TEST_APPS_DIR + "/app_" + name +
                              "' 2>/dev/null; echo \"" +
                              kStatusMark + "$?\"";
  AppRun run;
  run.out = CommandOutput(command);
  const size_t mark = run.out.rfind(kStatusMark);
  if (mark == std::string::npos) return run;
  run.status = std::atoi(run.out.c_str() + mark + sizeof kStatusMark - 1);
  run.out.erase(mark);
  return run;
}

class AppProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE(folder_.Created());
  }

  TemporaryFolder folder_{"app-program"};
};

// The report names the mistake and its cure; before the check this run ended in "Memory access
// violation" from wherever the null root was first followed.
TEST_F(AppProgram, FrameworkCalledFromTheConstructorEndsWithItsReport) {
  AppRun run = runApp("framework_in_constructor", folder_);
  EXPECT_EQ(run.out, std::string("Tavrik runtime error: ") + kFrameworkBeforeAppDeviceMessage +
                         "\n\n\n");
  EXPECT_LT(run.status, 124) << "ended by itself, not by the guard or a signal";
}

TEST_F(AppProgram, QuitEndsTheProgramNormally) {
  AppRun run = runApp("quit_from_update", folder_);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
