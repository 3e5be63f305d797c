// The state file and data files of gxtkApp: round trips in both encodings, the save that keeps
// the old state when it cannot finish, and text files under data/ of the working directory.
#include "host/app.h"

#include "host/program_entry.h"
#include "runtime/string.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

String fromUnits(const std::u16string& units) {
  return String::FromUnits(units.data(), static_cast<int>(units.size()));
}

std::u16string unitsOf(const String& text) {
  return std::u16string(text.Units(), text.Units() + text.Length());
}

Bytes readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

// Runs child in a forked process and answers its exit code (or 200 + signal number).
template <class Child>
int inChildProcess(Child child) {
  pid_t pid = fork();
  if (pid == 0) _exit(child());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200 + WTERMSIG(status);
}

// Each test runs in a fresh empty working directory with the owner-only mask of a typical user.
class StateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Enter());
    previousMask_ = umask(022);
    app = new gxtkApp;
  }
  void TearDown() override {
    umask(previousMask_);
    chmod(folder_.Path().c_str(), 0700);
    EXPECT_TRUE(folder_.Remove());
    hostApp = nullptr;
    hostRunLoop = nullptr;
  }

  gxtkApp* app = nullptr;

 private:
  TemporaryFolder folder_{"state"};
  mode_t previousMask_ = 0;
};

// -----------------------------------------------------------------------------------------------
// Round trips

TEST_F(StateFile, SaveWritesExactlyTheEncodedTextAndLoadReadsItBack) {
  struct Case {
    const char* name;
    std::u16string text;
    Bytes fileBytes;
  };
  static const Case kCases[] = {
      // One byte per unit
      {"empty text leaves an empty file", u"", {}},
      {"ASCII", u"hi 42", {'h', 'i', ' ', '4', '2'}},
      {"units up to 253", u"\u00e9\u00fd", {0xE9, 0xFD}},
      {"a NUL unit is kept", std::u16string(u"a\0b", 3), {'a', 0x00, 'b'}},
      // Mark and two bytes per unit
      {"unit 254 forces two bytes", u"a\u00fe", {0xFF, 0xFE, 'a', 0x00, 0xFE, 0x00}},
      {"unit 255", u"\u00ff", {0xFF, 0xFE, 0xFF, 0x00}},
      {"wide unit", u"\u263a!", {0xFF, 0xFE, 0x3A, 0x26, '!', 0x00}},
      {"surrogate pair", u"\U0001D11E", {0xFF, 0xFE, 0x34, 0xD8, 0x1E, 0xDD}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(app->SaveState(fromUnits(c.text)), 0) << c.name;
    EXPECT_EQ(readFile(".tavrikstate"), c.fileBytes) << c.name;
    EXPECT_EQ(unitsOf(app->LoadState()), c.text) << c.name;
  }
}

TEST_F(StateFile, SaveReplacesTheWholeOldStateAndLeavesNoOtherFile) {
  ASSERT_EQ(app->SaveState(String::FromChars("a much longer old state")), 0);
  ASSERT_EQ(app->SaveState(String::FromChars("new")), 0);
  EXPECT_EQ(readFile(".tavrikstate"), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"});
}

TEST_F(StateFile, NewStateFileGetsTheModeOfAPlainCreate) {
  ASSERT_EQ(app->SaveState(String::FromChars("x")), 0);
  struct stat info;
  ASSERT_EQ(stat(".tavrikstate", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);  // 0666 under the umask 022 of the fixture
}

TEST_F(StateFile, MissingStateFileLoadsAsEmptyText) {
  EXPECT_EQ(app->LoadState().Length(), 0);
}

// -----------------------------------------------------------------------------------------------
// Saves that cannot finish keep the previous state

// The process may write only 16 bytes per file: the new text is cut short, the old one survives.
TEST_F(StateFile, ShortWriteGivesMinusTwoAndKeepsTheOldState) {
  ASSERT_EQ(app->SaveState(String::FromChars("old state")), 0);
  std::string longText(5000, 'n');
  int result = inChildProcess([&] {
    struct rlimit limit = {16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of killing the process
    return -app->SaveState(String::FromChars(longText.c_str()));
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(unitsOf(app->LoadState()), u"old state");
  EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"}) << "temporary file left";
}

// Nothing can be created in the folder: -1, and the old state is untouched. Root may write into a
// read-only folder, so the save runs in a child that gives up root first.
TEST_F(StateFile, ReadOnlyFolderGivesMinusOneAndKeepsTheOldState) {
  ASSERT_EQ(app->SaveState(String::FromChars("old state")), 0);
  ASSERT_EQ(chmod(".", 0555), 0);
  int result = inChildProcess([&] {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 100;
    return -app->SaveState(String::FromChars("new state"));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(unitsOf(app->LoadState()), u"old state");
}

// -----------------------------------------------------------------------------------------------
// Data files

TEST_F(StateFile, LoadStringReadsUnderDataOfTheWorkingDirectory) {
  ASSERT_EQ(mkdir("data", 0755), 0);
  ASSERT_EQ(mkdir("data/levels", 0755), 0);
  writeFile("data/levels/one.txt", "row 1\nrow 2");
  writeFile("one.txt", "not under data");
  EXPECT_EQ(unitsOf(app->LoadString(String::FromChars("levels/one.txt"))), u"row 1\nrow 2");
  EXPECT_EQ(app->LoadString(String::FromChars("one.txt")).Length(), 0);
  EXPECT_EQ(app->LoadString(String::FromChars("missing.txt")).Length(), 0);
}

TEST_F(StateFile, NonAsciiDataPathsReachTheFileSystemAsUtf8) {
  struct Case {
    const char* name;
    std::u16string path;
    std::string utf8Name;
  };
  static const Case kCases[] = {
      {"Latin-1 letters", u"caf\u00e9.txt", "caf\xC3\xA9.txt"},
      {"folder and BMP symbol", u"\u00fc/\u263a.txt", "\xC3\xBC/\xE2\x98\xBA.txt"},
      {"supplementary character", u"\U0001D11E.txt", "\xF0\x9D\x84\x9E.txt"},
  };
  ASSERT_EQ(mkdir("data", 0755), 0);
  for (const Case& c : kCases) {
    std::string name = "data/" + c.utf8Name;
    std::string::size_type slash = name.rfind('/');
    if (slash > 4) mkdir(name.substr(0, slash).c_str(), 0755);
    writeFile(name, c.name);
    EXPECT_EQ(unitsOf(app->LoadString(fromUnits(c.path))),
              std::u16string(c.name, c.name + std::char_traits<char>::length(c.name)))
        << c.name;
  }
}

}  // namespace
