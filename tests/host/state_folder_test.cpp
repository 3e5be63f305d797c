// The state folder: NAME/ in the platform's user data folder (the desktop's rule is
// tests/host/desktop/process_environment_test.cpp), and the choice between it and the working
// directory.
#include "host/state_folder.h"
#include "tests/support/scoped_variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(StateFolder, AppFolderInTheUserDataFolder) {
  struct Case {
    const char* name;
    const char* userDataFolder;
    const char* appName;
    const char* expected;  // "": no folder
  };
  static const Case kCases[] = {
      {"folder and name", "/home/me/.local/share/", "snake", "/home/me/.local/share/snake/"},
      {"the root", "/", "snake", "/snake/"},
      {"no user data folder", "", "snake", ""},
      // Names that would leave the folder of their own.
      {"empty name", "/data/", "", ""},
      {"name with a slash", "/data/", "a/b", ""},
      {"name that climbs", "/data/", "..", ""},
      {"name of the folder itself", "/data/", ".", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(StateFolderIn(c.userDataFolder, c.appName), c.expected) << c.name;
  }
}

TEST(StateFolder, WorkingDirectoryUntilTheUserFolderIsChosen) {
  ScopedVariable xdg("XDG_DATA_HOME", "/xdg");
  ScopedVariable home("HOME", "/home/me");
  std::string folder = "stale";
  EXPECT_TRUE(FindStateFolder(&folder));
  EXPECT_EQ(folder, "") << "the working directory is the default";

  SetStateInUserFolder("snake");
  EXPECT_TRUE(FindStateFolder(&folder));
  EXPECT_EQ(folder, "/xdg/snake/");
  {
    // The environment is read at each call.
    ScopedVariable noXdg("XDG_DATA_HOME", nullptr);
    ScopedVariable noHome("HOME", nullptr);
    folder = "stale";
    EXPECT_FALSE(FindStateFolder(&folder));
    EXPECT_EQ(folder, "") << "set before the early return";
  }
  SetStateInWorkingDirectory();
  EXPECT_TRUE(FindStateFolder(&folder));
  EXPECT_EQ(folder, "");
}

}  // namespace
