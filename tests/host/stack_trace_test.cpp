// Call stack of a runtime error: what RaiseError and a converted fault capture, and the lines
// written from it.
#include "host/platform.h"

#include "runtime/runtime_error.h"
#include "runtime/string.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

int* volatile nullTarget = nullptr;
volatile int depthLimit = INT_MAX;  // never reached: gives the recursion a way out it cannot see

// Out of line, so each has a frame of its own to be named.
__attribute__((noinline)) int raiseFromHere() {
  RaiseError(String::FromChars("raised for the call stack"));
}

__attribute__((noinline)) int storeThroughNullHere() {
  *nullTarget = 1;
  return 0;
}

// A frame whose demangled name runs to well over a thousand columns.
template <typename T>
__attribute__((noinline)) int raiseInTemplate() {
  RaiseError(String::FromChars("raised in a template"));
}
using WideType =
    std::map<std::tuple<std::string, std::vector<std::wstring>, std::map<int, std::string>>,
             std::tuple<std::vector<std::string>, std::map<std::string, std::wstring>>>;

// Raises 100 levels down: deeper than the frames kept. Each level keeps a buffer alive across
// its call, so that the compiler cannot turn the recursion into a loop.
constexpr int kDeepLevels = 100;

__attribute__((noinline)) int raiseDeepDown(int depth) {
  volatile char frame[16];
  frame[0] = static_cast<char>(depth);
  if (depth == depthLimit)
    return 0;
  if (depth == kDeepLevels)
    raiseFromHere();
  return raiseDeepDown(depth + 1) + frame[0];
}

int raiseDeep() {
  return raiseDeepDown(0);
}

// Runs routine under the guard, as program entry does, and returns what WriteErrorCallStack then
// writes.
std::string stackWrittenAfter(int (*routine)()) {
  try {
    RunGuarded(routine);
  } catch (const char*) {
  }
  std::FILE* file = std::tmpfile();
  if (file == nullptr)
    return "no temporary file";
  WriteErrorCallStack(file);
  std::string text;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
    text.push_back(static_cast<char>(c));
  std::fclose(file);
  return text;
}

std::string lineOf(const std::string& text, int index) {
  size_t start = 0;
  for (int i = 0; i < index && start != std::string::npos; ++i) {
    start = text.find('\n', start);
    if (start != std::string::npos)
      start += 1;
  }
  if (start == std::string::npos)
    return "";
  return text.substr(start, text.find('\n', start) - start);
}

TEST(StackTrace, InnermostFrameIsTheErringFunctionWithItsFile) {
  struct Case {
    const char* name;
    int (*routine)();
    const char* function;
  };
  static const Case kCases[] = {
      {"raised error: RaiseError's own frame is left out", [] { return raiseFromHere(); },
       "raiseFromHere()"},
      {"converted fault: the handler's frames are left out", [] { return storeThroughNullHere(); },
       "storeThroughNullHere()"},
  };
  for (const Case& c : kCases) {
    std::string text = stackWrittenAfter(c.routine);
    EXPECT_EQ(lineOf(text, 0), "Call stack, innermost first:") << c.name << "\n" << text;
    std::string first = lineOf(text, 1);
    EXPECT_EQ(first.rfind("  #0 ", 0), 0u) << c.name << "\n" << text;
    EXPECT_NE(first.find(c.function), std::string::npos) << c.name << "\n" << text;
    EXPECT_NE(first.find("tests/host/stack_trace_test.cpp:"), std::string::npos) << c.name << "\n"
                                                                                 << text;
    EXPECT_EQ(ErrorCallStackDepth(), 0) << c.name << ": written once, then forgotten";
  }
}

TEST(StackTrace, ADeepStackIsCutAfterItsInnermostFrames) {
  std::string text = stackWrittenAfter(raiseDeep);
  EXPECT_NE(lineOf(text, 1).find("raiseFromHere()"), std::string::npos) << text;
  EXPECT_NE(lineOf(text, 2).find("raiseDeepDown(int)"), std::string::npos) << text;
  EXPECT_EQ(lineOf(text, 64).rfind("  #63 ", 0), 0u) << text;
  EXPECT_EQ(lineOf(text, 65), "  ... outer frames left out") << text;
  EXPECT_EQ(lineOf(text, 66), "") << text;
}

// A template-heavy name once made a line of a megabyte. It keeps its head (with the function's
// name) and its tail (with its parameters) within 200 columns.
TEST(StackTrace, AWideNameKeepsItsHeadAndTailWithin200Columns) {
  std::string first = lineOf(stackWrittenAfter(raiseInTemplate<WideType>), 1);
  ASSERT_EQ(first.rfind("  #0 ", 0), 0u) << first;
  size_t at = first.find(" at ");
  ASSERT_NE(at, std::string::npos) << first;
  std::string name = first.substr(5, at - 5);
  EXPECT_LE(name.size(), 200u) << name;
  EXPECT_NE(name.find("raiseInTemplate<"), std::string::npos) << name;
  EXPECT_NE(name.find("..."), std::string::npos) << name;
  EXPECT_EQ(name.substr(name.size() - 2), "()") << name;
}

// A stack is written once: a later run without an error writes nothing.
TEST(StackTrace, AWrittenStackIsForgotten) {
  ASSERT_NE(stackWrittenAfter(raiseFromHere), "");
  EXPECT_EQ(stackWrittenAfter([] { return 0; }), "");
}

}  // namespace
