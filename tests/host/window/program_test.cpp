// Whole programs as child processes on the virtual display: standard output, exit codes, the
// window seen from outside with xdotool, audio start-up with and without a sound device.
#include "tests/support/child_process.h"
#include "tests/support/shell_command.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string appPath(const std::string& name) {
  return std::string(HURLBANE_TEST_APPS_DIR) + "/app_" + name;
}

// The window of the child with this pid once it is shown (the program creates it hidden and shows
// it once it is in place), or "" when none appears. The test apps state no window: each is titled
// with its program's name.
std::string shownWindow(pid_t pid) {
  std::string window = CommandOutput("timeout 30 xdotool search --sync --onlyvisible --all --pid " +
                             std::to_string(pid) + " --name '^app_[a-z_]*$'");
  while (!window.empty() && (window.back() == '\n' || window.back() == ' ')) window.pop_back();
  return window;
}

// -----------------------------------------------------------------------------------------------
// Output and exit codes

TEST(Program, OutputAndExitCode) {
  struct Case {
    const char* name;
    const char* app;
    EnvChanges env;
    const char* out;
    int exitCode;
    const char* errContains;  // nullptr: standard error is not checked
  };
  static const Case kCases[] = {
      // Runtime errors end the run with a report and exit code 70: the run failed. (They once
      // ended with 0, a failure reported as success.)
      {"divide by zero in OnUpdate", "divide_by_zero", {{"ALSOFT_DRIVERS", "null"}},
       "Integer divide by zero\nTavrik runtime error: Integer divide by zero\n\n\n", 70, nullptr},
      {"raise in OnCreate gives only the report", "raise_in_create", {{"ALSOFT_DRIVERS", "null"}},
       "Tavrik runtime error: Raised in OnCreate\n\n\n", 70, nullptr},
      // A stack overflow is an invalid memory access like any other. It was once killed by the
      // signal with no report: the handler could not run on the exhausted stack.
      {"runaway recursion in OnUpdate", "runaway_recursion", {{"ALSOFT_DRIVERS", "null"}},
       "Memory access violation\nTavrik runtime error: Memory access violation\n\n\n", 70,
       "runaway_recursion.cpp"},
      // The same with 4 KiB of locals a level (the browser's page of the same program ends in its
      // stack's checked end).
      {"runaway recursion with large frames", "deep_frames", {{"ALSOFT_DRIVERS", "null"}},
       "Memory access violation\nTavrik runtime error: Memory access violation\n\n\n", 70,
       "deep_frames.cpp"},
      // The window closed by the application ends the program normally.
      {"window closed after 5 frames", "quit_after_frames",
       {{"ALSOFT_DRIVERS", "null"}, {"HURLBANE_QUIT_AFTER_FRAMES", "5"}}, "", 0, nullptr},
      // Start-up failures
      {"no display", "quit_after_frames",
       {{"DISPLAY", nullptr}, {"HURLBANE_QUIT_AFTER_FRAMES", "5"}}, "glfwInit failed\n", 255,
       "DISPLAY"},
      {"no sound device: reported once, the program runs on", "quit_after_frames",
       {{"ALSOFT_DRIVERS", "no_such_driver"}, {"HURLBANE_QUIT_AFTER_FRAMES", "5"}},
       "alcOpenDevice failed\n", 0, nullptr},
      {"no sound device and a runtime error", "divide_by_zero",
       {{"ALSOFT_DRIVERS", "no_such_driver"}},
       "alcOpenDevice failed\nInteger divide by zero\n"
       "Tavrik runtime error: Integer divide by zero\n\n\n",
       70, nullptr},
  };
  for (const Case& c : kCases) {
    ChildResult result = Child(appPath(c.app), c.env).Finish();
    EXPECT_EQ(result.out, c.out) << c.name << "\nstandard error:\n" << result.err;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    if (c.errContains != nullptr) {
      EXPECT_NE(result.err.find(c.errContains), std::string::npos)
          << c.name << "\nstandard error:\n" << result.err;
    }
  }
}

// After the report on standard output, standard error gets the call stack where the error began,
// innermost first: the erring function's frame first, with its source file and line, then its
// callers. (The report once said what, never where.)
TEST(Program, ARuntimeErrorWritesItsCallStackToStandardError) {
  struct Case {
    const char* name;
    const char* app;
    const char* function;  // of the innermost frame
    const char* file;      // of the innermost frame, followed by ":<line>"
  };
  static const Case kCases[] = {
      {"converted fault", "divide_by_zero", "DivideByZeroApp::OnUpdate()",
       "tests/apps/divide_by_zero.cpp:"},
      {"raised error", "raise_in_create", "RaiseInCreateApp::OnCreate()",
       "tests/apps/raise_in_create.cpp:"},
  };
  constexpr char kHeading[] = "Call stack, innermost first:\n";
  for (const Case& c : kCases) {
    ChildResult result = Child(appPath(c.app), {{"ALSOFT_DRIVERS", "null"}}).Finish();
    const std::string& err = result.err;
    size_t heading = err.find(kHeading);
    ASSERT_NE(heading, std::string::npos) << c.name << "\nstandard error:\n" << err;
    size_t firstStart = heading + sizeof kHeading - 1;
    std::string first = err.substr(firstStart, err.find('\n', firstStart) - firstStart);
    EXPECT_EQ(first.rfind("  #0 ", 0), 0u) << c.name << ": " << first;
    EXPECT_NE(first.find(c.function), std::string::npos) << c.name << ": " << first;
    size_t file = first.find(c.file);
    ASSERT_NE(file, std::string::npos) << c.name << ": " << first;
    std::string lineNumber = first.substr(file + std::string(c.file).size());
    EXPECT_GT(std::atoi(lineNumber.c_str()), 0) << c.name << ": " << first;
    // Then the callers, down to the program entry, and nothing from the C start-up code.
    EXPECT_NE(err.find("  #1 ", firstStart), std::string::npos) << c.name << "\n" << err;
    EXPECT_NE(err.find("RunProgram", firstStart), std::string::npos) << c.name << "\n" << err;
    EXPECT_EQ(err.find("__libc_start", firstStart), std::string::npos) << c.name << "\n" << err;
    EXPECT_EQ(result.out.find("Call stack"), std::string::npos) << c.name << "\n" << result.out;
    EXPECT_EQ(result.exitCode, 70) << c.name;
  }
}

// With no sound device, the sound library's own lines about it ("ALSA lib ...", "AL lib: ...")
// stay off standard error unless the user asks for them; the one start-up line stays on standard
// output either way. The ALSA back end is the one that finds no sound card here.
TEST(Program, NoSoundDeviceKeepsTheSoundLibrarysLogOffStandardErrorUnlessAskedFor) {
  struct Case {
    const char* name;
    EnvChanges env;
    bool logShown;
  };
  static const Case kCases[] = {
      {"not asked for", {{"HURLBANE_SOUND_LOG", nullptr}, {"ALSOFT_LOGLEVEL", nullptr}}, false},
      {"asked for as \"0\": not asked for",
       {{"HURLBANE_SOUND_LOG", "0"}, {"ALSOFT_LOGLEVEL", nullptr}}, false},
      {"asked for with our setting", {{"HURLBANE_SOUND_LOG", "1"}, {"ALSOFT_LOGLEVEL", nullptr}},
       true},
      {"asked for with the library's own setting",
       {{"HURLBANE_SOUND_LOG", nullptr}, {"ALSOFT_LOGLEVEL", "2"}}, true},
  };
  for (const Case& c : kCases) {
    EnvChanges env = c.env;
    env["ALSOFT_DRIVERS"] = "alsa";
    env["HURLBANE_QUIT_AFTER_FRAMES"] = "5";
    ChildResult result = Child(appPath("quit_after_frames"), env).Finish();
    EXPECT_EQ(result.out, "alcOpenDevice failed\n") << c.name << "\n" << result.err;
    EXPECT_EQ(result.exitCode, 0) << c.name;
    bool shown = result.err.find("ALSA lib") != std::string::npos ||
                 result.err.find("AL lib") != std::string::npos;
    EXPECT_EQ(shown, c.logShown) << c.name << "\nstandard error:\n" << result.err;
  }
}

// In the collector check build, a field that mark_children leaves out is named before its object
// is freed, with the holder's class, the field's place and the referred class: under allocation
// and use every update, idle (no garbage, the field never used), where it must come within 60
// updates of the store (the application ends itself with another error at update 60), and in the
// guide's wrong example.
TEST(Program, CollectorCheckNamesAForgottenFieldBeforeItsObjectIsFreed) {
#ifndef HURLBANE_GC_CHECK
  GTEST_SKIP() << "a collector check build only (HURLBANE_GC_CHECK)";
#endif
  struct Case {
    const char* app;
    const char* holder;
    const char* field;  // null when the class does not state its fields
    const char* referred;
  };
  static const Case kCases[] = {
      {"forgotten_field", "(anonymous namespace)::ForgetfulApp", nullptr, "ForgottenPayload"},
      {"forgotten_field_idle", "IdleForgetfulApp", "payload", "IdleForgottenPayload"},
      {"guide_wrong_example", "Broken", nullptr, "Ship"},
  };
  for (const Case& c : kCases) {
    ChildResult result = Child(appPath(c.app), {{"ALSOFT_DRIVERS", "null"}}).Finish();
    const std::string head = std::string("Tavrik runtime error: ") + c.holder + ", at byte ";
    const std::string tail = std::string(c.field != nullptr ? " (field " : "") +
                             (c.field != nullptr ? c.field : "") + (c.field != nullptr ? ")" : "") +
                             ", refers to an object of class " + c.referred +
                             " that the collector is about to free: is that field a gc_ptr that "
                             "mark_children shades?\n\n\n";
    const std::string& out = result.out;
    ASSERT_GT(out.size(), head.size() + tail.size()) << c.app << "\n" << out << result.err;
    EXPECT_EQ(out.substr(0, head.size()), head) << c.app << "\n" << result.err;
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << c.app << "\n" << result.err;
    const std::string offset = out.substr(head.size(), out.size() - head.size() - tail.size());
    EXPECT_EQ(offset.find_first_not_of("0123456789"), std::string::npos) << c.app << ": " << out;
    EXPECT_EQ(result.exitCode, 70) << c.app << "\n" << result.err;
  }
}

// The guide's right example, busy (thousands of garbage objects and replaced references every
// update, a list, an image and a sound that may be missing), runs its 600 updates and quits with
// nothing reported: the search before each sweep sees no forgotten field in it.
TEST(Program, CollectorCheckLetsTheRightExampleRunUnderHeavyAllocation) {
  ChildResult result =
      Child(appPath("right_example_heavy_allocation"), {{"ALSOFT_DRIVERS", "null"}}).Finish();
  EXPECT_EQ(result.out.find("runtime error"), std::string::npos) << result.out << result.err;
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
}

// Where the search cannot see a reference (here in a std::vector's storage), the object is freed
// and poisoned; the application's next call on it ends the run with the report naming its class,
// even after 20,000 more objects were freed: the block once left a 16,384-block quarantine and was
// reused, and the reference read another object with nothing reported.
TEST(Program, CollectorCheckStopsAtTheUseOfAForgottenField) {
#ifndef HURLBANE_GC_CHECK
  GTEST_SKIP() << "a collector check build only (HURLBANE_GC_CHECK)";
#endif
  struct Case {
    const char* app;
    const char* className;
  };
  static const Case kCases[] = {
      {"forgotten_field_after_heavy_allocation", "HeavyForgottenPayload"},
  };
  for (const Case& c : kCases) {
    ChildResult result = Child(appPath(c.app), {{"ALSOFT_DRIVERS", "null"}}).Finish();
    EXPECT_EQ(result.out, std::string("Tavrik runtime error: ") + c.className +
                              " used after the collector freed it: is every reference field "
                              "shaded in mark_children?\n\n\n")
        << c.app << "\n" << result.err;
    EXPECT_EQ(result.exitCode, 70) << c.app << "\n" << result.err;
  }
}

// A segmentation signal sent by another process is not a fault of the program: it takes its
// default action and the program ends at once. It was once turned into "Memory access violation",
// and the jump out of the window system's event code sometimes left a lock held, so that the
// shutdown after the report hung.
TEST(Program, ASentSegmentationSignalEndsTheProgramWithoutAReport) {
  Child child(appPath("quit_after_frames"), {{"ALSOFT_DRIVERS", "null"}});
  ASSERT_GT(child.Pid(), 0);
  std::string window = shownWindow(child.Pid());
  kill(child.Pid(), window.empty() ? SIGKILL : SIGSEGV);
  ChildResult result = child.Finish();

  ASSERT_FALSE(window.empty()) << "no window titled app_quit_after_frames\n" << result.err;
  EXPECT_EQ(result.out.find("Memory access violation"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("runtime error"), std::string::npos) << result.out;
  // The default action (or, in the sanitizer build, the sanitizer's report) ends the process; the
  // test's own guard would end a hung one with SIGKILL.
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.exitCode, -SIGKILL) << "the program did not end: killed by the test's guard";
}

// -----------------------------------------------------------------------------------------------
// The window seen from outside

TEST(Program, WindowIsTitledSizedAndCentredAndEscapeClosesIt) {
  Child child(appPath("quit_after_frames"), {{"ALSOFT_DRIVERS", "null"}});
  ASSERT_GT(child.Pid(), 0);
  std::string window = shownWindow(child.Pid());
  std::string geometry = window.empty() ? "" : CommandOutput("xdotool getwindowgeometry " + window);
  std::string title = window.empty() ? "" : CommandOutput("xdotool getwindowname " + window);
  if (!window.empty()) CommandOutput("xdotool key --window " + window + " Escape");
  if (window.empty()) kill(child.Pid(), SIGKILL);
  ChildResult result = child.Finish();

  ASSERT_FALSE(window.empty()) << "no window titled app_quit_after_frames\n" << result.err;
  // A program that states no window is titled with its own name, whichever way it was built.
  EXPECT_EQ(title, "app_quit_after_frames\n");
  // Centred on the 1024 x 768 virtual screen: ((1024 - 640) / 2, (768 - 480) / 2).
  EXPECT_NE(geometry.find("Position: 192,144"), std::string::npos) << geometry;
  EXPECT_NE(geometry.find("Geometry: 640x480"), std::string::npos) << geometry;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

// Another window takes the focus and then the first one gets it back: one suspend, one resume.
TEST(Program, LosingAndRegainingTheFocusSuspendsAndResumesOnce) {
  Child first(appPath("activation_log"), {{"ALSOFT_DRIVERS", "null"}});
  std::string firstWindow = shownWindow(first.Pid());
  Child second(appPath("quit_after_frames"), {{"ALSOFT_DRIVERS", "null"}});
  std::string secondWindow = shownWindow(second.Pid());  // shown with the focus

  bool suspended = !firstWindow.empty() && !secondWindow.empty() && first.WaitForOutput("suspend\n");
  if (suspended) CommandOutput("xdotool windowfocus --sync " + firstWindow);
  bool resumed = suspended && first.WaitForOutput("resume\n");
  for (const std::string& window : {firstWindow, secondWindow}) {
    if (!window.empty()) CommandOutput("xdotool key --window " + window + " Escape");
  }
  if (!resumed) kill(first.Pid(), SIGKILL);
  if (secondWindow.empty() || !resumed) kill(second.Pid(), SIGKILL);
  ChildResult firstResult = first.Finish();
  ChildResult secondResult = second.Finish();

  ASSERT_FALSE(firstWindow.empty()) << firstResult.err;
  ASSERT_FALSE(secondWindow.empty()) << secondResult.err;
  EXPECT_TRUE(suspended) << "no suspend when the other window took the focus";
  EXPECT_TRUE(resumed) << "no resume when the focus came back";
  EXPECT_EQ(firstResult.out, "suspend\nresume\n");
  EXPECT_EQ(firstResult.exitCode, 0) << firstResult.err;
  EXPECT_EQ(secondResult.exitCode, 0) << secondResult.err;
}

}  // namespace
