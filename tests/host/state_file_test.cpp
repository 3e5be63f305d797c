// The state file and data files of gxtkApp: round trips in both encodings, the save that keeps
// the old state when it cannot finish, the state kept in the user's data folder, and text files
// under data/ of the working directory.
#include "host/app.h"
#include "host/regular_file.h"
#include "host/state_folder.h"

#include "host/program_entry.h"
#include "runtime/string.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

constexpr uid_t kNobody = 65534;
constexpr int kCannotDropRoot = 100;  // the exit code of a child that could not give up root

// Runs child in a forked process that has given up root first (root writes into any file and any
// folder, so permissions bite only on another user).
template <class Child>
int asNobody(Child child) {
  return inChildProcess([&] {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return kCannotDropRoot;
    return child();
  });
}

mode_t modeOf(const char* name) {
  struct stat info;
  return stat(name, &info) == 0 ? info.st_mode & 07777 : 0;
}

bool isLink(const char* name) {
  struct stat info;
  return lstat(name, &info) == 0 && S_ISLNK(info.st_mode);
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
  const TemporaryFolder& folder() const { return folder_; }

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
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) return 100;
    return -app->SaveState(String::FromChars("new state"));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(unitsOf(app->LoadState()), u"old state");
}

// -----------------------------------------------------------------------------------------------
// What a save does to the file the user has

// A read-only state file was replaced (0, new text, mode 0644): now it is refused and left alone.
TEST_F(StateFile, ReadOnlyStateFileIsNotReplaced) {
  writeFile(".tavrikstate", "old state");
  ASSERT_EQ(chmod(".tavrikstate", 0444), 0);
  ASSERT_EQ(chmod(".", 0777), 0);
  int result = asNobody([&] { return -app->SaveState(String::FromChars("new state")); });
  if (result == kCannotDropRoot) GTEST_SKIP() << "cannot give up root to make the file read-only";
  EXPECT_EQ(result, 1) << "the save did not give -1";
  EXPECT_EQ(readFile(".tavrikstate"), (Bytes{'o', 'l', 'd', ' ', 's', 't', 'a', 't', 'e'}));
  EXPECT_EQ(modeOf(".tavrikstate"), 0444u);
  EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"});
}

// Root may open any file for writing, so a mode 0444 state file was replaced when root saved. A
// file with no write permission for anyone is read-only whoever saves.
TEST_F(StateFile, StateFileNobodyMayWriteIsNotReplacedEvenByRoot) {
  static const mode_t kModes[] = {0444, 0400, 0440, 0000, 04444};
  for (mode_t mode : kModes) {
    writeFile(".tavrikstate", "old state");
    ASSERT_EQ(chmod(".tavrikstate", mode), 0);
    EXPECT_EQ(app->SaveState(String::FromChars("new state")), -1) << std::oct << mode;
    EXPECT_EQ(readFile(".tavrikstate"), (Bytes{'o', 'l', 'd', ' ', 's', 't', 'a', 't', 'e'}))
        << std::oct << mode;
    EXPECT_EQ(modeOf(".tavrikstate"), mode) << std::oct << mode;
    EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"}) << std::oct << mode;
    unlink(".tavrikstate");
  }
}

// A writable state file in a folder where nothing can be created was not saved at all (-1): it is
// written in place.
TEST_F(StateFile, WritableStateFileInAReadOnlyFolderIsWrittenInPlace) {
  writeFile(".tavrikstate", "a longer old state");
  ASSERT_EQ(chown(".tavrikstate", kNobody, kNobody), 0);
  ASSERT_EQ(chmod(".", 0555), 0);
  int result = asNobody([&] { return -app->SaveState(String::FromChars("new")); });
  if (result == kCannotDropRoot) GTEST_SKIP() << "cannot give up root to make the folder read-only";
  EXPECT_EQ(result, 0) << "the save gave -" << result;
  EXPECT_EQ(readFile(".tavrikstate"), (Bytes{'n', 'e', 'w'}));
  EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"});
}

// A state file that is a symbolic link was replaced by a plain file while its target kept the old
// text. The save now replaces the target, beside which its temporary file is made.
TEST_F(StateFile, SymbolicLinkIsWrittenThroughToItsTarget) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name, what it points to
    const char* target;
    bool targetExists;
  };
  const Case cases[] = {
      {"link into another folder", {{".tavrikstate", "saves/state.txt"}}, "saves/state.txt", true},
      {"chain of two links",
       {{".tavrikstate", "saves/middle"}, {"saves/middle", "state.txt"}},
       "saves/state.txt", true},
      {"absolute link", {{".tavrikstate", ""}}, "saves/state.txt", true},
      {"link to a file not made yet", {{".tavrikstate", "saves/state.txt"}}, "saves/state.txt",
       false},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(mkdir("saves", 0755), 0) << c.name;
    if (c.targetExists) writeFile(c.target, "old");
    for (const auto& link : c.links) {
      std::string to = link.second.empty() ? (folder().Path() / c.target).string() : link.second;
      ASSERT_EQ(symlink(to.c_str(), link.first.c_str()), 0) << c.name;
    }
    EXPECT_EQ(app->SaveState(String::FromChars("new")), 0) << c.name;
    EXPECT_TRUE(isLink(".tavrikstate")) << c.name << ": the link was replaced";
    EXPECT_EQ(readFile(c.target), (Bytes{'n', 'e', 'w'})) << c.name;
    EXPECT_TRUE(app->LoadState() == String::FromChars("new")) << c.name;
    for (const std::string& name : folderEntries("saves")) {
      EXPECT_EQ(name.find(".new"), std::string::npos) << c.name << ": leftover " << name;
    }
    unlink(".tavrikstate");
    std::filesystem::remove_all("saves");
  }
}

// A state file that was a dangling link into missing folders made the save create those folders,
// which a plain open never does. The save gives -1 and makes nothing; a link to a file not made
// yet in a folder that exists still saves (above).
TEST_F(StateFile, SaveThroughALinkIntoMissingFoldersMakesNoFolder) {
  struct Case {
    const char* name;
    std::string linkTo;
  };
  const Case cases[] = {
      {"relative link", "missing/deeper/state.txt"},
      {"absolute link", (folder().Path() / "missing/deeper/state.txt").string()},
      {"link into a folder that exists, then a missing one", "saves/missing/state.txt"},
  };
  ASSERT_EQ(mkdir("saves", 0755), 0);
  for (const Case& c : cases) {
    ASSERT_EQ(symlink(c.linkTo.c_str(), ".tavrikstate"), 0) << c.name;
    EXPECT_EQ(app->SaveState(String::FromChars("new")), -1) << c.name;
    EXPECT_EQ(app->LoadState().Length(), 0) << c.name;
    std::vector<std::string> entries = folderEntries(".");
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{".tavrikstate", "saves"})) << c.name;
    EXPECT_TRUE(folderEntries("saves").empty()) << c.name << ": a folder was made in saves/";
    unlink(".tavrikstate");
  }
}

// -----------------------------------------------------------------------------------------------
// Symbolic links planted by another user

constexpr uid_t kRoot = 0;
constexpr mode_t kSharedSticky = 01777;  // /tmp: anyone makes names, only owners remove them

// Makes a symbolic link name -> to owned by owner (the test runs as root, so it may give it away).
bool plantLink(const std::string& to, const std::string& name, uid_t owner) {
  return symlink(to.c_str(), name.c_str()) == 0 && lchown(name.c_str(), owner, owner) == 0;
}

constexpr int kWrongLoad = 10;  // added to the save's result when the load read the wrong text

// Runs the save and then the load as saver, in a forked child: the save's result negated, plus
// kWrongLoad when the load did not give "new" (followed) or the empty text (not followed).
int saveAndLoadAs(gxtkApp* app, uid_t saver, bool followed) {
  return inChildProcess([&] {
    if (saver != geteuid() && (setgid(saver) != 0 || setuid(saver) != 0))
      return kCannotDropRoot;
    int saved = -app->SaveState(String::FromChars("new"));
    String loaded = app->LoadState();
    return saved + (loaded != (followed ? String::FromChars("new") : String()) ? kWrongLoad : 0);
  });
}

// In a sticky folder writable by all, another user's link to the victim's file made the victim's
// save replace that file (and the load read it). Such a link is followed only where the kernel's
// protected_symlinks rule would follow it; otherwise the save gives -1, the load the empty text,
// and nothing is written anywhere.
TEST_F(StateFile, SymbolicLinkIsFollowedOnlyWhereTheSystemWould) {
  if (geteuid() != kRoot)
    GTEST_SKIP() << "needs root to act as two users";
  struct Case {
    const char* name;
    mode_t folderMode;  // of the working directory, which holds the link; owned by root
    uid_t linkOwner;
    uid_t saver;
    bool followed;
  };
  static const Case kCases[] = {
      // Refused
      {"another user's link in a sticky folder writable by all", kSharedSticky, kNobody, kRoot,
       false},
      // Followed
      {"the folder owner's link, saved by another user", kSharedSticky, kRoot, kNobody, true},
      {"the saver's own link", kSharedSticky, kNobody, kNobody, true},
      {"a folder writable by all but not sticky", 0777, kNobody, kRoot, true},
      {"a sticky folder not writable by all", 01775, kNobody, kRoot, true},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(mkdir("victim", 0777), 0) << c.name;
    ASSERT_EQ(chmod("victim", 0777), 0) << c.name;
    writeFile("victim/file", "victim's text");
    ASSERT_EQ(chmod("victim/file", 0666), 0) << c.name;
    ASSERT_TRUE(plantLink("victim/file", ".tavrikstate", c.linkOwner)) << c.name;
    ASSERT_EQ(chmod(".", c.folderMode), 0) << c.name;

    int result = saveAndLoadAs(app, c.saver, c.followed);
    ASSERT_NE(result, kCannotDropRoot) << c.name;
    EXPECT_LT(result, kWrongLoad) << c.name << ": the load read the wrong text";
    EXPECT_EQ(result % kWrongLoad, c.followed ? 0 : 1) << c.name << ": the save gave -" << result;
    const std::string kept = "victim's text";
    Bytes expected = c.followed ? Bytes{'n', 'e', 'w'} : Bytes(kept.begin(), kept.end());
    EXPECT_EQ(readFile("victim/file"), expected) << c.name;
    EXPECT_TRUE(isLink(".tavrikstate")) << c.name;
    EXPECT_EQ(folderEntries("victim"), std::vector<std::string>{"file"}) << c.name;

    ASSERT_EQ(chmod(".", 0700), 0);
    unlink(".tavrikstate");
    std::filesystem::remove_all("victim");
  }
}

// The rule holds for every link on the way: one further along a chain, and one that stands for a
// folder in the middle of the path.
TEST_F(StateFile, EveryLinkOnTheWayIsJudged) {
  if (geteuid() != kRoot)
    GTEST_SKIP() << "needs root to act as two users";
  struct Case {
    const char* name;
    const char* stateLink;      // root's .tavrikstate, in the fixture's private folder
    const char* plantedName;    // another user's link in shared/ ...
    const char* plantedTarget;  // ... pointing here
  };
  static const Case kCases[] = {
      {"second link of a chain", "shared/next", "shared/next", "../victim/file"},
      {"link standing for a folder", "shared/folder/file", "shared/folder", "../victim"},
      {"absolute second link", "shared/next", "shared/next", ""},
  };
  for (const Case& c : kCases) {
    ASSERT_EQ(mkdir("victim", 0755), 0) << c.name;
    writeFile("victim/file", "victim's text");
    ASSERT_EQ(mkdir("shared", 0755), 0) << c.name;
    ASSERT_EQ(chmod("shared", kSharedSticky), 0) << c.name;
    std::string to =
        *c.plantedTarget ? c.plantedTarget : (folder().Path() / "victim/file").string();
    ASSERT_TRUE(plantLink(to, c.plantedName, kNobody)) << c.name;
    ASSERT_TRUE(plantLink(c.stateLink, ".tavrikstate", kRoot)) << c.name;

    EXPECT_EQ(app->SaveState(String::FromChars("new")), -1) << c.name;
    EXPECT_EQ(app->LoadState().Length(), 0) << c.name;
    const std::string text = "victim's text";
    EXPECT_EQ(readFile("victim/file"), Bytes(text.begin(), text.end())) << c.name;
    EXPECT_EQ(folderEntries("victim"), std::vector<std::string>{"file"}) << c.name;
    EXPECT_EQ(folderEntries("shared").size(), 1u) << c.name << ": something was made in shared/";

    unlink(".tavrikstate");
    std::filesystem::remove_all("victim");
    std::filesystem::remove_all("shared");
  }
}

// The replacement took the mode of a new file (0644 here): it keeps the old file's mode, and its
// owner where the process may give files away.
TEST_F(StateFile, ReplacementKeepsTheOldFilesModeAndOwner) {
  static const mode_t kModes[] = {0600, 0640, 0604, 0664};
  for (mode_t mode : kModes) {
    writeFile(".tavrikstate", "old");
    ASSERT_EQ(chmod(".tavrikstate", mode), 0);
    ASSERT_EQ(app->SaveState(String::FromChars("new")), 0) << std::oct << mode;
    EXPECT_EQ(modeOf(".tavrikstate"), mode) << std::oct << mode;
    unlink(".tavrikstate");
  }
  if (geteuid() != 0) GTEST_SKIP() << "only root may give the file to another owner";
  writeFile(".tavrikstate", "old");
  ASSERT_EQ(chown(".tavrikstate", kNobody, kNobody), 0);
  ASSERT_EQ(app->SaveState(String::FromChars("new")), 0);
  struct stat info;
  ASSERT_EQ(stat(".tavrikstate", &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
}

// A FIFO in place of the state file is neither waited on nor replaced.
TEST_F(StateFile, StateFileThatIsNotARegularFileIsNotSavedOrRead) {
  ASSERT_EQ(mkfifo(".tavrikstate", 0644), 0);
  int result = inChildProcess([&] {
    constexpr unsigned kHungAfterSeconds = 20;
    alarm(kHungAfterSeconds);
    if (app->LoadState().Length() != 0) return 3;
    return -app->SaveState(String::FromChars("new"));
  });
  EXPECT_EQ(result, 1) << (result == 200 + SIGALRM ? "blocked on the FIFO" : "did not give -1");
  struct stat info;
  ASSERT_EQ(lstat(".tavrikstate", &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// -----------------------------------------------------------------------------------------------
// Temporary files

// The temporary file holds a text that may never have been saved whole; the loader reads only the
// state file.
// A state larger than the loader reads (16 MiB of text) was saved with 0 and then loaded as the
// empty text: a success that could never be read back. It is refused and the old state kept.
TEST_F(StateFile, StateTooLargeToLoadIsNotSaved) {
  writeFile(".tavrikstate", "old state");
  const size_t units = MaxFileBytes(FileKind::Text) + 1;  // ASCII: one byte a unit when encoded
  std::u16string large(units, u'x');
  String state = String::FromWide(large.c_str());
  ASSERT_EQ(static_cast<size_t>(state.Length()), units);
  EXPECT_EQ(app->SaveState(state), -1);
  EXPECT_EQ(readFile(".tavrikstate"), (Bytes{'o', 'l', 'd', ' ', 's', 't', 'a', 't', 'e'}));
  EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"});

  // Just under the limit still saves and loads back whole.
  std::u16string fits(MaxFileBytes(FileKind::Text) - 3, u'x');
  EXPECT_EQ(app->SaveState(String::FromWide(fits.c_str())), 0);
  EXPECT_EQ(static_cast<size_t>(app->LoadState().Length()), fits.size());
}

TEST_F(StateFile, LoaderNeverReadsATemporaryFile) {
  writeFile(".tavrikstate.new0", "half a sav");
  EXPECT_EQ(app->LoadState().Length(), 0);
  writeFile(".tavrikstate", "saved");
  EXPECT_EQ(unitsOf(app->LoadState()), u"saved");
}

// Leftovers of killed saves in every slot are removed by the next save; a slot that a running
// save holds is left alone.
TEST_F(StateFile, NextSaveRemovesLeftoversButNotAFileARunningSaveHolds) {
  constexpr int kSlots = 8;
  for (int slot = 0; slot < kSlots; ++slot) {
    writeFile(".tavrikstate.new" + std::to_string(slot), "leftover");
  }
  ASSERT_EQ(app->SaveState(String::FromChars("first")), 0);
  EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"});

  writeFile(".tavrikstate.new0", "running");
  int held = open(".tavrikstate.new0", O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(app->SaveState(String::FromChars("second")), 0);
  EXPECT_EQ(unitsOf(app->LoadState()), u"second");
  EXPECT_EQ(readFile(".tavrikstate.new0"), (Bytes{'r', 'u', 'n', 'n', 'i', 'n', 'g'}));
  close(held);
}

// Another user's files or folders under every temporary name, in a sticky folder where the saver
// may not remove them, made each save wait about 1.2 s for a slot and then fail. The save passes
// over slots it cannot clear: with one slot free it saves, with none it gives -1 at once.
TEST_F(StateFile, TemporaryNamesAnotherUserHoldsNeverStallTheSave) {
  struct Case {
    const char* name;
    bool folders;  // what fills the slots: folders, or files
    int filledSlots;
    int expected;  // the save's result, negated
  };
  static const Case kCases[] = {
      {"files in every slot", false, 8, 1},
      {"folders in every slot", true, 8, 1},
      {"files in all slots but the last", false, 7, 0},
      {"folders in all slots but the last", true, 7, 0},
  };
  // Far more than the few system calls a save makes when it finds no slot, far less than the
  // second the old save waited: a save over it would have stalled the program's loop.
  constexpr suseconds_t kStallMicros = 300000;
  ASSERT_EQ(chmod(".", 01777), 0);
  for (const Case& c : kCases) {
    std::vector<std::string> slots;
    for (int slot = 0; slot < c.filledSlots; ++slot) {
      slots.push_back(".tavrikstate.new" + std::to_string(slot));
      if (c.folders) {
        ASSERT_EQ(mkdir(slots.back().c_str(), 0755), 0) << c.name;
      } else {
        writeFile(slots.back(), "another user's file");
      }
    }
    int result = asNobody([&] {
      struct itimerval stall = {{0, 0}, {0, kStallMicros}};
      setitimer(ITIMER_REAL, &stall, nullptr);
      return -app->SaveState(String::FromChars("new"));
    });
    if (result == kCannotDropRoot)
      GTEST_SKIP() << "cannot act as another user";
    EXPECT_NE(result, 200 + SIGALRM) << c.name << ": the save stalled";
    EXPECT_EQ(result, c.expected) << c.name;
    std::vector<std::string> entries = folderEntries(".");
    for (const std::string& slot : slots) {
      EXPECT_NE(std::find(entries.begin(), entries.end(), slot), entries.end())
          << c.name << ": another user's " << slot << " was removed";
    }
    if (c.expected == 0) {
      EXPECT_EQ(readFile(".tavrikstate"), (Bytes{'n', 'e', 'w'})) << c.name;
    } else {
      EXPECT_EQ(entries.size(), slots.size()) << c.name << ": the failed save left a file";
    }
    for (const std::string& entry : entries)
      std::filesystem::remove_all(entry);
  }
}

// Two processes saving in one folder shared one temporary file: one save could rename the other's
// half-written text and report 0, while the other's rename failed. Each save has its own file now:
// every save succeeds, every state seen meanwhile is one text whole, and the last one stays.
TEST_F(StateFile, TwoProcessesSavingAtOnceStoreOnlyWholeTexts) {
  constexpr int kProcesses = 2;
  constexpr int kSavesEach = 40;
  constexpr size_t kTextBytes = 200 * 1024;  // long enough that saves overlap
  auto textOf = [&](int process, int save) {
    std::string text = std::to_string(process) + ":" + std::to_string(save) + ":";
    text.resize(kTextBytes, static_cast<char>('a' + (process * 7 + save) % 26));
    return text;
  };
  pid_t children[kProcesses];
  for (int p = 0; p < kProcesses; ++p) {
    children[p] = fork();
    ASSERT_GE(children[p], 0);
    if (children[p] == 0) {
      int failures = 0;
      for (int i = 0; i < kSavesEach; ++i) {
        failures += app->SaveState(String::FromChars(textOf(p, i).c_str())) != 0;
      }
      _exit(failures);
    }
  }
  int running = kProcesses;
  int failures[kProcesses] = {-1, -1};
  int snapshots = 0;
  while (running > 0) {
    Bytes seen = readFile(".tavrikstate");
    if (!seen.empty()) {
      std::string text(seen.begin(), seen.end());
      int process = -1, save = -1;
      bool named = std::sscanf(text.c_str(), "%d:%d:", &process, &save) == 2;
      EXPECT_TRUE(named && text == textOf(process, save))
          << "a state of " << seen.size() << " bytes that is no saved text whole";
      snapshots += 1;
    }
    for (int p = 0; p < kProcesses; ++p) {
      int status = 0;
      if (failures[p] < 0 && waitpid(children[p], &status, WNOHANG) == children[p]) {
        failures[p] = WIFEXITED(status) ? WEXITSTATUS(status) : 1000;
        running -= 1;
      }
    }
  }
  for (int p = 0; p < kProcesses; ++p) {
    EXPECT_EQ(failures[p], 0) << "process " << p << ": saves that did not report 0";
  }
  Bytes last = readFile(".tavrikstate");
  std::string text(last.begin(), last.end());
  EXPECT_TRUE(text == textOf(0, kSavesEach - 1) || text == textOf(1, kSavesEach - 1))
      << "the final state is not the last text of either process";
  EXPECT_GT(snapshots, 0);
  EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"});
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

// -----------------------------------------------------------------------------------------------
// The state in the user's data folder

constexpr const char* kAppName = "stateapp";

// The working directory of the StateFile fixture, a fresh HOME without XDG_DATA_HOME, and the
// application's state kept in the user's data folder.
class UserStateFile : public StateFile {
 protected:
  void SetUp() override {
    StateFile::SetUp();
    ASSERT_TRUE(home_.Created());
    home.Set(home_.Path().c_str());
    xdg.Set(nullptr);
    SetStateInUserFolder(kAppName);
  }
  void TearDown() override {
    SetStateInWorkingDirectory();
    StateFile::TearDown();
  }

  std::string Home() const { return home_.Path().string(); }
  std::string DefaultFolder() const { return Home() + "/.local/share/" + kAppName; }

  ScopedVariable home{"HOME", nullptr};
  ScopedVariable xdg{"XDG_DATA_HOME", nullptr};

 private:
  TemporaryFolder home_{"home"};
};

// The first save makes the folder and its missing parents, each 0700, and writes nothing in the
// working directory; the load reads it back from there, and the next save replaces it whole.
TEST_F(UserStateFile, SaveMakesTheUserFolderAndLoadReadsFromIt) {
  struct Case {
    const char* name;
    const char* xdgBelowHome;              // XDG_DATA_HOME below the fresh HOME; null: unset
    const char* stateFolder;               // below HOME
    std::vector<const char*> madeFolders;  // below HOME, each made with mode 0700
  };
  const Case cases[] = {
      {"HOME only",
       nullptr,
       ".local/share/stateapp",
       {".local", ".local/share", ".local/share/stateapp"}},
      {"XDG_DATA_HOME set",
       "xdg/data",
       "xdg/data/stateapp",
       {"xdg", "xdg/data", "xdg/data/stateapp"}},
  };
  for (const Case& c : cases) {
    std::string xdgValue = c.xdgBelowHome ? Home() + "/" + c.xdgBelowHome : "";
    xdg.Set(c.xdgBelowHome ? xdgValue.c_str() : nullptr);
    EXPECT_EQ(app->LoadState().Length(), 0) << c.name;
    EXPECT_FALSE(std::filesystem::exists(Home() + "/" + c.madeFolders[0]))
        << c.name << ": the load made a folder";

    ASSERT_EQ(app->SaveState(String::FromChars("best 1200")), 0) << c.name;
    const std::string stateFile = Home() + "/" + c.stateFolder + "/.tavrikstate";
    const std::string text = "best 1200";
    EXPECT_EQ(readFile(stateFile), Bytes(text.begin(), text.end())) << c.name;
    for (const char* made : c.madeFolders) {
      EXPECT_EQ(modeOf((Home() + "/" + made).c_str()), 0700u) << c.name << ": " << made;
    }
    EXPECT_TRUE(folderEntries(".").empty()) << c.name << ": the working directory was written";
    EXPECT_TRUE(app->LoadState() == String::FromChars(text.c_str())) << c.name;

    ASSERT_EQ(app->SaveState(String::FromChars("2")), 0) << c.name;
    EXPECT_EQ(readFile(stateFile), Bytes{'2'}) << c.name;
    EXPECT_EQ(folderEntries(Home() + "/" + c.stateFolder), std::vector<std::string>{".tavrikstate"})
        << c.name;
    std::filesystem::remove_all(Home() + "/" + c.madeFolders[0]);
  }
}

// Folders that exist already keep their modes; only the missing one is made.
TEST_F(UserStateFile, ExistingFoldersOnTheWayAreLeftAsTheyAre) {
  ASSERT_TRUE(std::filesystem::create_directories(Home() + "/.local/share"));
  ASSERT_EQ(chmod((Home() + "/.local").c_str(), 0755), 0);
  ASSERT_EQ(chmod((Home() + "/.local/share").c_str(), 0751), 0);
  ASSERT_EQ(app->SaveState(String::FromChars("x")), 0);
  EXPECT_EQ(modeOf((Home() + "/.local").c_str()), 0755u);
  EXPECT_EQ(modeOf((Home() + "/.local/share").c_str()), 0751u);
  EXPECT_EQ(modeOf(DefaultFolder().c_str()), 0700u);
}

// Without HOME or XDG_DATA_HOME (or with relative ones) there is no user folder: -1 and the empty
// text, and the working directory is never taken in its place.
TEST_F(UserStateFile, NoUsableFolderGivesMinusOneAndNoState) {
  struct Case {
    const char* name;
    const char* xdgDataHome;
    const char* home;
  };
  static const Case kCases[] = {
      {"neither set", nullptr, nullptr},
      {"XDG relative, HOME unset", "relative/xdg", nullptr},
      {"both relative", "relative/xdg", "relative/home"},
  };
  const std::string kept = "working directory's";
  writeFile(".tavrikstate", kept);
  for (const Case& c : kCases) {
    xdg.Set(c.xdgDataHome);
    home.Set(c.home);
    EXPECT_EQ(app->SaveState(String::FromChars("new")), -1) << c.name;
    EXPECT_EQ(app->LoadState().Length(), 0) << c.name;
    EXPECT_EQ(readFile(".tavrikstate"), Bytes(kept.begin(), kept.end())) << c.name;
    EXPECT_EQ(folderEntries("."), std::vector<std::string>{".tavrikstate"}) << c.name;
  }
}

// A data folder that is a link elsewhere (a common home set-up) is followed, and the file it holds
// is replaced atomically there.
TEST_F(UserStateFile, LinkedDataFolderIsFollowed) {
  ASSERT_TRUE(std::filesystem::create_directories(Home() + "/.local"));
  ASSERT_TRUE(std::filesystem::create_directories(Home() + "/elsewhere/share"));
  ASSERT_EQ(symlink("../elsewhere/share", (Home() + "/.local/share").c_str()), 0);
  ASSERT_EQ(app->SaveState(String::FromChars("new")), 0);
  EXPECT_TRUE(isLink((Home() + "/.local/share").c_str()));
  EXPECT_EQ(readFile(Home() + "/elsewhere/share/stateapp/.tavrikstate"), (Bytes{'n', 'e', 'w'}));
  EXPECT_TRUE(app->LoadState() == String::FromChars("new"));
}

// The guarantees of the working directory's file hold in the user's folder: a read-only file is
// not replaced, and a link another user planted in a shared sticky folder is not followed.
TEST_F(UserStateFile, ReadOnlyFileAndPlantedLinkAreRefusedThereToo) {
  ASSERT_TRUE(std::filesystem::create_directories(DefaultFolder()));
  const std::string stateFile = DefaultFolder() + "/.tavrikstate";
  writeFile(stateFile, "old");
  ASSERT_EQ(chmod(stateFile.c_str(), 0444), 0);
  EXPECT_EQ(app->SaveState(String::FromChars("new")), -1);
  EXPECT_EQ(readFile(stateFile), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(folderEntries(DefaultFolder()), std::vector<std::string>{".tavrikstate"});

  if (geteuid() != kRoot)
    GTEST_SKIP() << "needs root to act as two users";
  // XDG_DATA_HOME is a shared sticky folder in which another user made the application's folder
  // a link to a folder of theirs.
  const std::string shared = Home() + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), kSharedSticky), 0);
  ASSERT_EQ(mkdir((Home() + "/theirs").c_str(), 0777), 0);
  ASSERT_TRUE(plantLink(Home() + "/theirs", shared + "/" + kAppName, kNobody));
  xdg.Set(shared.c_str());
  EXPECT_EQ(app->SaveState(String::FromChars("new")), -1);
  EXPECT_EQ(app->LoadState().Length(), 0);
  EXPECT_TRUE(folderEntries(Home() + "/theirs").empty());
}

// A link on the way that names a missing folder made the save create it: a dangling link for the
// data folder, or XDG_DATA_HOME=/proc/self/cwd once the working directory was removed, whose link
// text "/...folder (deleted)" became a real folder. A save makes only the missing folders of the
// state folder's own path, never one that a link's text names.
TEST_F(UserStateFile, SaveMakesNoFolderThatALinkOnTheWayNames) {
  ASSERT_TRUE(std::filesystem::create_directories(Home() + "/.local"));
  ASSERT_EQ(symlink("../elsewhere/share", (Home() + "/.local/share").c_str()), 0);
  EXPECT_EQ(app->SaveState(String::FromChars("new")), -1);
  EXPECT_FALSE(std::filesystem::exists(Home() + "/elsewhere")) << "the link's folder was made";
  EXPECT_EQ(folderEntries(Home() + "/.local"), std::vector<std::string>{"share"});

  int result = inChildProcess([&] {
    const std::string gone = folder().Path().string() + "/gone";
    if (mkdir(gone.c_str(), 0700) != 0 || chdir(gone.c_str()) != 0 || rmdir(gone.c_str()) != 0)
      return 100;
    setenv("XDG_DATA_HOME", "/proc/self/cwd", 1);
    return -app->SaveState(String::FromChars("new"));
  });
  ASSERT_NE(result, 100) << "could not remove the child's working directory";
  EXPECT_EQ(result, 1) << "the save in a removed working directory gave -" << result;
  EXPECT_TRUE(folderEntries(folder().Path().string()).empty())
      << "a folder was made for the removed working directory";
}

// -----------------------------------------------------------------------------------------------
// Folders another user could change, on the way to the user's state folder

// Every name under root, with the bytes of each regular file and the text of each link.
std::vector<std::string> treeOf(const std::string& root) {
  std::vector<std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string line = entry.path().string();
    if (entry.is_symlink()) {
      line += " -> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      Bytes bytes = readFile(entry.path().string());
      line += ": " + std::string(bytes.begin(), bytes.end());
    }
    tree.push_back(line);
  }
  std::sort(tree.begin(), tree.end());
  return tree;
}

// One thing made below HOME before the save: a folder, a regular file with text, or a link to a
// name below HOME.
struct Made {
  const char* path;  // below HOME
  mode_t mode;       // of a folder or a file
  const char* linkTo = nullptr;
  const char* text = nullptr;
};

bool make(const std::string& home, const Made& made) {
  const std::string path = home + "/" + made.path;
  if (made.linkTo != nullptr)
    return symlink((home + "/" + made.linkTo).c_str(), path.c_str()) == 0;
  if (made.text != nullptr) {
    writeFile(path, made.text);
  } else if (mkdir(path.c_str(), 0700) != 0) {
    return false;
  }
  return chmod(path.c_str(), made.mode) == 0;
}

// The shared sticky folder below HOME that every case starts from, as /tmp is for a service whose
// HOME is /tmp, and a file of the saver's that another user would like replaced.
class SharedUserStateFile : public UserStateFile {
 protected:
  void SetUp() override {
    UserStateFile::SetUp();
    if (geteuid() != kRoot)
      GTEST_SKIP() << "needs root to act as two users";
    ASSERT_EQ(chmod(Home().c_str(), 0711), 0);  // another user may pass through to shared/
  }

  void MakeSharedFolderAndVictim() {
    ASSERT_EQ(mkdir((Home() + "/shared").c_str(), 0700), 0);
    ASSERT_EQ(chmod((Home() + "/shared").c_str(), kSharedSticky), 0);
    ASSERT_EQ(mkdir((Home() + "/victim").c_str(), 0755), 0);
    writeFile(Home() + "/victim/file", "victim's text");
  }

  // Sets XDG_DATA_HOME and HOME to these names below HOME (null: unset, HOME: the fresh one).
  void PointAt(const char* xdgBelowHome, const char* homeBelowHome) {
    xdgValue_ = xdgBelowHome ? Home() + "/" + xdgBelowHome : "";
    homeValue_ = homeBelowHome ? Home() + "/" + homeBelowHome : Home();
    xdg.Set(xdgBelowHome ? xdgValue_.c_str() : nullptr);
    home.Set(homeValue_.c_str());
  }

  void CleanUp() {
    std::string root = Home();
    home.Set(root.c_str());
    xdg.Set(nullptr);
    for (const std::string& name : folderEntries(root))
      std::filesystem::remove_all(root + "/" + name);
  }

 private:
  std::string xdgValue_, homeValue_;
};

// With HOME or XDG_DATA_HOME in a shared sticky folder, another user who made the application's
// folder first, with the state file in it a link to the saver's file, had that file replaced by
// the saver's next save: the link passed the per-link rule because its own folder is not sticky,
// and the folders on the way were never judged. A folder on the way that another user owns, or
// that others may write, is refused now (a sticky one writable by all, such as /tmp, excepted):
// the save gives -1 and writes nothing, the load gives the empty text.
TEST_F(SharedUserStateFile, FolderAnotherUserCouldChangeOnTheWayIsRefused) {
  struct Case {
    const char* name;
    const char* xdg;            // below HOME; null: unset
    const char* home;           // below HOME; null: the fresh HOME itself
    std::vector<Made> byOther;  // made first, by another user
    std::vector<Made> bySaver;  // then by the saver
  };
  const Case cases[] = {
      {"another user's application folder, the state file a link to the saver's file",
       "shared",
       nullptr,
       {{"shared/stateapp", 0755}, {"shared/stateapp/.tavrikstate", 0, "victim/file"}},
       {}},
      {"another user's application folder, holding a state of theirs",
       "shared",
       nullptr,
       {{"shared/stateapp", 0755}, {"shared/stateapp/.tavrikstate", 0666, nullptr, "planted"}},
       {}},
      {"HOME a shared folder, where another user made .local",
       nullptr,
       "shared",
       {{"shared/.local", 0777}},
       {}},
      {"a sticky folder writable by all, owned by another user",
       "shared/theirs",
       nullptr,
       {{"shared/theirs", 01777}},
       {}},
      {"the saver's own folder, writable by others and not sticky",
       "shared/open",
       nullptr,
       {},
       {{"shared/open", 0777}}},
      {"the saver's link to another user's folder",
       "data",
       nullptr,
       {{"shared/theirs", 0755}},
       {{"data", 0, "shared/theirs"}}},
  };
  for (const Case& c : cases) {
    MakeSharedFolderAndVictim();
    int made = asNobody([&] {
      for (const Made& m : c.byOther) {
        if (!make(Home(), m))
          return 1;
      }
      return 0;
    });
    ASSERT_EQ(made, 0) << c.name << ": another user could not make what the case needs";
    for (const Made& m : c.bySaver)
      ASSERT_TRUE(make(Home(), m)) << c.name << ": " << m.path;
    PointAt(c.xdg, c.home);
    const std::vector<std::string> before = treeOf(Home());

    EXPECT_EQ(app->LoadState().Length(), 0) << c.name << ": the load read through the folder";
    EXPECT_EQ(app->SaveState(String::FromChars("new")), -1) << c.name;
    const std::string kept = "victim's text";
    EXPECT_EQ(readFile(Home() + "/victim/file"), Bytes(kept.begin(), kept.end())) << c.name;
    EXPECT_EQ(treeOf(Home()), before) << c.name << ": the save wrote something";
    CleanUp();
  }
}

// The check refuses only what another user could change: the saver's own folders in a shared
// sticky folder, and root's folders on the way of another saver, are used as before.
TEST_F(SharedUserStateFile, OwnFoldersInASharedStickyFolderAreUsed) {
  struct Case {
    const char* name;
    const char* xdg;   // below HOME; null: unset
    const char* home;  // below HOME; null: the fresh HOME itself
    uid_t saver;
    const char* stateFile;  // below HOME
  };
  static const Case kCases[] = {
      {"HOME a shared sticky folder", nullptr, "shared", kRoot,
       "shared/.local/share/stateapp/.tavrikstate"},
      {"XDG_DATA_HOME a shared sticky folder", "shared", nullptr, kRoot,
       "shared/stateapp/.tavrikstate"},
      {"a saver other than root, below root's folders", nullptr, "shared", kNobody,
       "shared/.local/share/stateapp/.tavrikstate"},
  };
  for (const Case& c : kCases) {
    MakeSharedFolderAndVictim();
    PointAt(c.xdg, c.home);
    int result = saveAndLoadAs(app, c.saver, true);
    ASSERT_NE(result, kCannotDropRoot) << c.name;
    EXPECT_EQ(result, 0) << c.name << ": save and load gave " << result;
    EXPECT_EQ(readFile(Home() + "/" + c.stateFile), (Bytes{'n', 'e', 'w'})) << c.name;
    struct stat info;
    ASSERT_EQ(stat((Home() + "/" + c.stateFile).c_str(), &info), 0) << c.name;
    EXPECT_EQ(info.st_uid, c.saver) << c.name;
    CleanUp();
  }
}

}  // namespace
