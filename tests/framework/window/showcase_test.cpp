// The showcase example as a whole program on the virtual display: in a working directory of its
// own with a copy of data/, with OpenAL's null device, it must run its frames, close itself, exit 0
// with no runtime error, and leave its run counter in the state file of its user folder one higher
// than it found it.
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kFrames[] = "30";
// Seconds the program may run before the test kills it: a guard against a hang, not a measurement.
constexpr int kGuardSeconds = 120;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ShowcaseRun {
  int exitCode = -1000;  // -signal when killed
  std::string out;
};

// Starts the showcase in dir with output to a file there, and waits for it. Everything the child
// needs is made before fork: after it, the child only redirects, changes folder and execs.
ShowcaseRun runShowcase(const fs::path& dir) {
  ShowcaseRun run;
  std::string outPath = (dir / "out.txt").string();
  std::string program = HURLBANE_SHOWCASE_BINARY;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "ALSOFT_", 7) != 0 && std::strncmp(*e, "SHOWCASE_", 9) != 0 &&
        std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0) {
      env.emplace_back(*e);
    }
  }
  env.push_back(std::string("SHOWCASE_FRAMES=") + kFrames);
  env.push_back("ALSOFT_DRIVERS=null");
  // The showcase keeps its state in its user folder (hurlbane_add_app's default): here, under dir.
  env.push_back("XDG_DATA_HOME=" + (dir / "share").string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char* argv[] = {program.data(), nullptr};
  int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (out < 0) return run;

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    close(out);
    alarm(kGuardSeconds);  // survives exec: SIGALRM ends a program that hangs
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  close(out);
  if (pid < 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  run.out = readAll(outPath);
  return run;
}

class Showcase : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
    if (HURLBANE_SHOWCASE_BINARY[0] == 0) GTEST_SKIP() << "built without the examples";
    ASSERT_TRUE(folder_.Created());
    // The data/ the build staged beside the program: its assets and the system font it draws with.
    fs::copy(fs::path(HURLBANE_SHOWCASE_BINARY).parent_path() / "data", folder_.Path() / "data",
             fs::copy_options::recursive);
  }

  TemporaryFolder folder_{"showcase"};
};

TEST_F(Showcase, RunsItsFramesAndCountsTheRunInTheStateFile) {
  struct Case {
    const char* name;
    const char* stateBefore;  // nullptr: no state file
    const char* stateAfter;
  };
  static const Case kCases[] = {
      {"first run, no state file", nullptr, "1"},
      {"a count is carried on", "41", "42"},
      {"the next run counts on from the saved one", nullptr, "43"},
      {"a state that is not a count starts again", "many", "1"},
      // Once multiplied past the int range before the bound was checked: a negative count.
      {"a count past the int range stays at the bound", "3000000000", "999999999"},
  };
  const fs::path state = folder_.Path() / "share" / "showcase" / ".tavrikstate";
  for (const Case& c : kCases) {
    if (c.stateBefore != nullptr) {
      fs::create_directories(state.parent_path());
      std::ofstream(state, std::ios::binary | std::ios::trunc) << c.stateBefore;
    }
    ShowcaseRun run = runShowcase(folder_.Path());
    EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.out;
    EXPECT_EQ(run.out.find("Tavrik runtime error"), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_EQ(run.out.find("alcOpenDevice failed"), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_EQ(run.out.find("Cannot load"), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_EQ(readAll(state), c.stateAfter) << c.name;
    EXPECT_FALSE(fs::exists(folder_.Path() / ".tavrikstate")) << c.name << ": not its user folder";
  }
}

}  // namespace
