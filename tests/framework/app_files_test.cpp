// The application-facing state and data file functions, on a real app device in a temporary
// working directory: the state text survives a save and a load, data text comes from data/.
#include "framework/app_files.h"

#include "tests/framework/app_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class AppFiles : public RunningAppTest {
 protected:
  void SetUp() override {
    RunningAppTest::SetUp();
    Create(new qv_app_App);
  }
};

TEST_F(AppFiles, SavedStateIsLoadedBack) {
  struct Case {
    const char* name;
    String state;
  };
  const Case kCases[] = {
      {"a number", String::FromChars("1200")},
      {"beyond 8 bits", String::FromWide(u"best \u2605 1200")},
      {"empty", String::FromChars("")},
  };
  EXPECT_EQ(qv_app_LoadState().Length(), 0) << "nothing saved yet";
  for (const Case& c : kCases) {
    EXPECT_EQ(qv_app_SaveState(c.state), 0) << c.name;
    EXPECT_TRUE(qv_app_LoadState() == c.state) << c.name;
  }
}

TEST_F(AppFiles, DataTextComesFromTheDataFolder) {
  std::ofstream("data/level.txt", std::ios::binary) << "###\n#.#\n";
  std::ofstream("level.txt", std::ios::binary) << "not this one";
  EXPECT_TRUE(qv_app_LoadString(String::FromChars("level.txt")) == String::FromChars("###\n#.#\n"));
  EXPECT_EQ(qv_app_LoadString(String::FromChars("missing.txt")).Length(), 0);
}

}  // namespace
