// The state folder rule: $XDG_DATA_HOME/NAME/ when that variable is an absolute path, else
// $HOME/.local/share/NAME/, else none; and the choice between it and the working directory.
#include "host/state_folder.h"
#include "tests/support/scoped_variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct Case {
  const char* name;
  const char* xdgDataHome;  // null: unset
  const char* home;         // null: unset
  const char* appName;
  const char* expected;  // "": no folder
};

const Case kCases[] = {
    // XDG_DATA_HOME first, when it is an absolute path.
    {"XDG set", "/xdg/data", "/home/me", "snake", "/xdg/data/snake/"},
    {"XDG with a trailing slash", "/xdg/data/", "/home/me", "snake", "/xdg/data/snake/"},
    {"XDG is the root", "/", "/home/me", "snake", "/snake/"},
    {"XDG without HOME", "/xdg/data", nullptr, "snake", "/xdg/data/snake/"},
    // Otherwise HOME.
    {"XDG relative", "xdg/data", "/home/me", "snake", "/home/me/.local/share/snake/"},
    {"XDG empty", "", "/home/me", "snake", "/home/me/.local/share/snake/"},
    {"HOME only", nullptr, "/home/me", "snake", "/home/me/.local/share/snake/"},
    {"HOME with a trailing slash", nullptr, "/home/me/", "snake", "/home/me/.local/share/snake/"},
    {"name of any bytes but '/'", nullptr, "/home/me", "Snake \xC3\xBC.v2",
     "/home/me/.local/share/Snake \xC3\xBC.v2/"},
    // Neither usable.
    {"neither", nullptr, nullptr, "snake", ""},
    {"XDG relative and HOME relative", "xdg", "home/me", "snake", ""},
    {"XDG relative and HOME empty", "xdg", "", "snake", ""},
};

// Names that would leave the folder of their own: the configure refuses them, and so does the rule.
const Case kBadNames[] = {
    {"empty name", "/xdg", "/home/me", "", ""},
    {"name with a slash", "/xdg", "/home/me", "a/b", ""},
    {"name that climbs", "/xdg", "/home/me", "..", ""},
    {"name of the folder itself", nullptr, "/home/me", ".", ""},
    {"absolute name", nullptr, "/home/me", "/etc", ""},
};

TEST(StateFolder, UserFolderComesFromXdgDataHomeThenHome) {
  for (const Case& c : kCases) {
    EXPECT_EQ(FindUserStateFolder(c.xdgDataHome, c.home, c.appName), c.expected) << c.name;
  }
}

TEST(StateFolder, NameThatIsNotOneFolderNameGivesNoFolder) {
  for (const Case& c : kBadNames) {
    EXPECT_EQ(FindUserStateFolder(c.xdgDataHome, c.home, c.appName), c.expected) << c.name;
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
