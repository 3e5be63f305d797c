// Programs built by hurlbane_add_app with STATE user, with STATE working and without the option,
// run on the virtual display in a working directory of their own with a fresh HOME: where each
// one's state file goes.
#include "tests/support/shell_command.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Seconds a program may run before the shell kills it: a guard against a hang, not a measurement.
constexpr int kGuardSeconds = 120;
constexpr char kKeptText[] = "kept by keep_state";  // what tests/apps/state/keep_state.cpp saves

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class StateProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr)
      GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE(home_.Created());
    ASSERT_TRUE(work_.Created());
  }

  // Runs program in the working folder with HOME set to the fresh home and XDG_DATA_HOME unset;
  // answers its standard output with "exit status N" appended.
  std::string Run(const char* program) const {
    return CommandOutput("cd '" + work_.Path().string() + "' && env -u XDG_DATA_HOME HOME='" +
                         home_.Path().string() + "' ALSOFT_DRIVERS=null timeout " +
                         std::to_string(kGuardSeconds) + " '" + program +
                         "' 2>/dev/null; echo \"exit status $?\"");
  }

  fs::path UserFolder(const char* app) const { return home_.Path() / ".local/share" / app; }
  const fs::path& Work() const { return work_.Path(); }

 private:
  TemporaryFolder home_{"state-home"};
  TemporaryFolder work_{"state-work"};
};

// Built with STATE user, the program saves into ~/.local/share/<target>/, made 0700, finds its
// state there on the next run, and writes nothing in its working directory.
TEST_F(StateProgram, UserStateGoesToTheUserDataFolderNotTheWorkingDirectory) {
  EXPECT_EQ(Run(HURLBANE_USER_STATE_APP), "loaded: \nsaved: 0\nexit status 0\n");
  EXPECT_EQ(readFile(UserFolder("app_user_state") / ".tavrikstate"), kKeptText);
  struct stat info;
  ASSERT_EQ(stat(UserFolder("app_user_state").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_FALSE(fs::exists(Work() / ".tavrikstate")) << "written in the working directory";

  EXPECT_EQ(Run(HURLBANE_USER_STATE_APP),
            std::string("loaded: ") + kKeptText + "\nsaved: 0\nexit status 0\n");
  EXPECT_FALSE(fs::exists(Work() / ".tavrikstate"));
}

// Built without the option, the program keeps its state in its own user folder, like STATE user.
TEST_F(StateProgram, DefaultStateGoesToTheUserDataFolder) {
  EXPECT_EQ(Run(HURLBANE_DEFAULT_STATE_APP), "loaded: \nsaved: 0\nexit status 0\n");
  EXPECT_EQ(readFile(UserFolder("app_default_state") / ".tavrikstate"), kKeptText);
  EXPECT_FALSE(fs::exists(Work() / ".tavrikstate")) << "written in the working directory";
}

// The same program built with STATE working keeps the working directory's file, as the game does,
// and never reads the other build's state.
TEST_F(StateProgram, WorkingStateStaysInTheWorkingDirectory) {
  EXPECT_EQ(Run(HURLBANE_USER_STATE_APP), "loaded: \nsaved: 0\nexit status 0\n");
  EXPECT_EQ(Run(HURLBANE_WORKING_STATE_APP), "loaded: \nsaved: 0\nexit status 0\n");
  EXPECT_EQ(readFile(Work() / ".tavrikstate"), kKeptText);
  EXPECT_FALSE(fs::exists(UserFolder("app_working_state")));
}

}  // namespace
