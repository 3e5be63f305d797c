// The data folder rule: the working directory's data/ first, then the data/ beside the executable,
// then the installed layout share/<program>/data beside bin/, on folders made for each case.
#include "host/data_folder.h"

#include "host/data_file.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every case has the same tree of possible places under one temporary folder:
//   work/                    the working directory
//   prefix/bin/game          the executable
//   prefix/bin/data          data/ beside it
//   prefix/share/game/data   the installed layout
//   prefix/share/other/data  another program's installed data
// Each case makes some of the folders; "file" makes a plain file where the folder would be.
struct Case {
  const char* name;
  std::vector<const char*> folders;
  std::vector<const char*> files;
  const char* expected;  // "data/", or a folder below the temporary one
};

const Case kCases[] = {
    // The working directory wins whenever it holds a data/ folder.
    {"working directory only", {"work/data"}, {}, "data/"},
    {"working directory before beside", {"work/data", "prefix/bin/data"}, {}, "data/"},
    {"working directory before installed",
     {"work/data", "prefix/share/game/data"}, {}, "data/"},
    // Without it, the executable's own data.
    {"beside the executable", {"prefix/bin/data"}, {}, "prefix/bin/data/"},
    {"installed layout", {"prefix/share/game/data"}, {}, "prefix/share/game/data/"},
    {"beside before installed",
     {"prefix/bin/data", "prefix/share/game/data"}, {}, "prefix/bin/data/"},
    // Files named data are not folders.
    {"a file named data in the working directory",
     {"prefix/bin/data"}, {"work/data"}, "prefix/bin/data/"},
    {"a file named data beside the executable",
     {"prefix/share/game/data"}, {"prefix/bin/data"}, "prefix/share/game/data/"},
    // Nothing found: data/ of the working directory, as before.
    {"nothing anywhere", {}, {}, "data/"},
    {"only another program's installed data", {"prefix/share/other/data"}, {}, "data/"},
};

void makeFile(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

TEST(DataFolder, FirstPlaceThatHoldsDataWins) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder root("datafolder");
    ASSERT_TRUE(root.Created());
    fs::create_directories(root.Path() / "work");
    makeFile(root.Path() / "prefix/bin/game");
    for (const char* folder : c.folders) fs::create_directories(root.Path() / folder);
    for (const char* file : c.files) makeFile(root.Path() / file);

    const std::string found = FindDataFolder((root.Path() / "work").string(),
                                             (root.Path() / "prefix/bin/game").string());
    const std::string expected =
        std::string(c.expected) == "data/" ? "data/" : (root.Path() / c.expected).string();
    EXPECT_EQ(found, expected);
  }
}

// The folder found is named without the executable path's "." and ".." elements and repeated
// separators.
TEST(DataFolder, FolderFoundIsNamedInItsNormalForm) {
  TemporaryFolder root("datafolder");
  ASSERT_TRUE(root.Created());
  fs::create_directories(root.Path() / "prefix/bin/data");
  makeFile(root.Path() / "prefix/bin/game");
  const std::string roundabout = root.Path().string() + "/prefix/./bin/../bin//game";
  EXPECT_EQ(FindDataFolder("", roundabout), (root.Path() / "prefix/bin/data/").string());
}

TEST(DataFolder, UnknownPlacesKeepTheWorkingDirectory) {
  struct Unknown {
    const char* name;
    const char* workingDirectory;
    const char* executable;
  };
  static const Unknown kUnknown[] = {
      {"no working directory, no executable", "", ""},
      {"executable path without a folder", "", "game"},
      {"relative executable path", "", "bin/game"},
      {"folders that do not exist", "/nonexistent/work", "/nonexistent/bin/game"},
  };
  for (const Unknown& u : kUnknown) {
    SCOPED_TRACE(u.name);
    EXPECT_EQ(FindDataFolder(u.workingDirectory, u.executable), "data/");
  }
}

TEST(DataFolder, ProgramsThatChooseNothingReadTheWorkingDirectory) {
  EXPECT_EQ(DataFolder(), "data/");
}

// --- The installed engine's files (a program built with pkg-config) ---

TEST(EngineDataFolder, FoundFromAnInstalledHeadersPathOnly) {
  struct EngineCase {
    const char* name;
    const char* header;
    const char* expected;
  };
  static const EngineCase kEngineCases[] = {
      {"installed under /usr", "/usr/include/hurlbane/framework/installed_engine.h",
       "/usr/share/hurlbane/"},
      {"the prefix as a .pc file gives it",
       "/opt/p/lib/pkgconfig/../../include/hurlbane/framework/installed_engine.h",
       "/opt/p/share/hurlbane/"},
      {"a source tree", "/home/me/engine/framework/installed_engine.h", ""},
      {"a relative path", "include/hurlbane/framework/installed_engine.h", ""},
      {"no path", nullptr, ""},
  };
  for (const EngineCase& c : kEngineCases) {
    EXPECT_TRUE(SetEngineDataFolderFromHeader(c.header)) << c.name;
    EXPECT_EQ(EngineDataFolder(), c.expected) << c.name;
  }
}

TEST(EngineDataFolder, DataFilesTheDataFolderLacksComeFromTheEngine) {
  TemporaryFolder folder("engine-data");
  ASSERT_TRUE(folder.Enter());
  fs::create_directories("data");
  fs::create_directories("prefix/include/hurlbane/framework");
  fs::create_directories("prefix/share/hurlbane");
  std::ofstream("prefix/share/hurlbane/vexo_font.png") << "engine";
  std::ofstream("prefix/share/hurlbane/own.png") << "engine";
  std::ofstream("data/own.png") << "own";
  const std::string header = (folder.Path() / "prefix/include/hurlbane/framework/x.h").string();

  struct FileCase {
    const char* name;
    bool engineNamed;
    const char* path;
    const char* content;  // nullptr: does not open
    OpenFailure failure;
  };
  static const FileCase kFileCases[] = {
      {"the engine's font", true, "vexo_font.png", "engine", OpenFailure::None},
      {"the program's own file first", true, "own.png", "own", OpenFailure::None},
      {"missing from both", true, "none.png", nullptr, OpenFailure::NotFound},
      {"no engine named: data/ only", false, "vexo_font.png", nullptr, OpenFailure::NotFound},
  };
  for (const FileCase& c : kFileCases) {
    SetEngineDataFolderFromHeader(c.engineNamed ? header.c_str() : nullptr);
    OpenFailure why = OpenFailure::TooLarge;
    FILE* file = OpenDataFile(String::FromChars(c.path), FileKind::Image, &why);
    EXPECT_EQ(why, c.failure) << c.name;
    if (c.content == nullptr) {
      EXPECT_EQ(file, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(file, nullptr) << c.name;
    char text[16] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), std::strlen(c.content)) << c.name;
    EXPECT_STREQ(text, c.content) << c.name;
    std::fclose(file);
  }
  SetEngineDataFolderFromHeader(nullptr);
  ASSERT_TRUE(folder.Leave());
}

}  // namespace
