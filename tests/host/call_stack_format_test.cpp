// The call stack's written lines, the same on every platform: frames with a source line or a
// place, places with or without a module, and lines cut to a small buffer.
#include "host/call_stack_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace {

TEST(CallStackFormat, FrameLinesAndPlaces) {
  struct Case {
    const char* name;
    size_t bufferSize;
    std::function<size_t(char*, size_t)> format;
    const char* expected;
  };
  const Case kCases[] = {
      {"source frame", 256,
       [](char* b, size_t n) {
         return FormatCallStackSourceFrame(b, n, 1, "gxtkApp::Update()", "/src/app.cpp", 97);
       },
       "  #1 gxtkApp::Update() at /src/app.cpp:97\n"},
      {"frame with a place", 256,
       [](char* b, size_t n) { return FormatCallStackFrame(b, n, 63, "??", "libc.so.6+0x29d90"); },
       "  #63 ?? (libc.so.6+0x29d90)\n"},
      {"module and offset", 256,
       [](char* b, size_t n) { return FormatCallStackPlace(b, n, "/usr/lib/libz.so", 0x1f2c4); },
       "/usr/lib/libz.so+0x1f2c4"},
      {"address", 256,
       [](char* b, size_t n) { return FormatCallStackPlace(b, n, nullptr, 0x7f3a2c1b4000); },
       "0x7f3a2c1b4000"},
      {"offset 0", 256, [](char* b, size_t n) { return FormatCallStackPlace(b, n, "m", 0); },
       "m+0x0"},
      {"largest address", 256,
       [](char* b, size_t n) { return FormatCallStackPlace(b, n, nullptr, UINTPTR_MAX); },
       sizeof(uintptr_t) == 8 ? "0xffffffffffffffff" : "0xffffffff"},
      {"negative line number", 256,
       [](char* b, size_t n) { return FormatCallStackSourceFrame(b, n, 0, "f", "a.cpp", -12); },
       "  #0 f at a.cpp:-12\n"},
      // A line longer than its buffer keeps its head and still ends in a zero.
      {"cut to the buffer", 12,
       [](char* b, size_t n) { return FormatCallStackSourceFrame(b, n, 7, "main", "m.cpp", 3); },
       "  #7 main a"},
  };
  for (const Case& c : kCases) {
    std::string buffer(c.bufferSize, '#');
    size_t length = c.format(&buffer[0], buffer.size());
    EXPECT_EQ(std::string(buffer.c_str()), c.expected) << c.name;
    EXPECT_EQ(length, std::string(c.expected).size()) << c.name;
  }
}

TEST(CallStackFormat, EmptyBufferIsLeftAlone) {
  char untouched = 'x';
  EXPECT_EQ(FormatCallStackFrame(&untouched, 0, 0, "f", "p"), 0u);
  EXPECT_EQ(untouched, 'x');
}

}  // namespace
