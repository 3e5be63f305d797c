// Runtime errors: raised errors, the fault messages, the report text and the position record.
// The platform's fault guard is tested with the host (tests/host/fault_guard_test.cpp).
#include "runtime/runtime_error.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Narrows each unit to one char, which loses nothing for the ASCII reports and positions compared
// here.
std::string textOf(const String& s) {
  std::string out;
  for (int i = 0; i < s.Length(); ++i) out.push_back(static_cast<char>(s.UnitAt(i)));
  return out;
}

TEST(RuntimeError, FaultMessagesForTheTwoCodes) {
  struct Case {
    const char* name;
    uint32_t code;
    const char* expected;  // null: not handled
  };
  static const Case kCases[] = {
      {"access violation", 0xC0000005u, "Memory access violation"},
      {"integer divide by zero", 0xC0000094u, "Integer divide by zero"},
      {"integer overflow", 0xC0000095u, nullptr},
      {"stack overflow", 0xC00000FDu, nullptr},
      {"zero", 0u, nullptr},
  };
  for (const Case& c : kCases) {
    const char* message = FaultMessage(c.code);
    if (c.expected == nullptr) {
      EXPECT_EQ(message, nullptr) << c.name;
    } else {
      // ASSERT ends the test on a null message, because the string comparison below needs a real
      // one.
      ASSERT_NE(message, nullptr) << c.name;
      EXPECT_STREQ(message, c.expected) << c.name;
    }
  }
}

TEST(RuntimeError, RaiseErrorThrowsThe8BitCopyOfItsMessage) {
  struct Case {
    const char* name;
    String message;
    const char* expected;
  };
  const Case kCases[] = {
      {"ascii", String::FromChars("Image frame outside surface"), "Image frame outside surface"},
      {"units keep their low byte", String::FromWide(u"cost \x20AC"), "cost \xAC"},
      {"empty", String(), ""},
  };
  for (const Case& c : kCases) {
    try {
      RaiseError(c.message);
      // Reached only when RaiseError returns normally; the failure is recorded and the remaining
      // rows still run.
      ADD_FAILURE() << c.name << ": RaiseError returned";
    } catch (char* thrown) {
      // The thrown value is a char*, not an exception class, so a handler must name that type. In
      // the second row the unit 0x20AC arrives as the byte 0xAC.
      EXPECT_STREQ(thrown, c.expected) << c.name;
    }
  }
}

// --- Report and position record ---

TEST(RuntimeError, ReportIsPrefixMessageNewlineAndLocation) {
  struct Case {
    const char* name;
    const char* message;
    const char* expected;
  };
  static const Case kCases[] = {
      {"fault message", "Memory access violation", "Tavrik runtime error: Memory access violation\n\n"},
      {"empty message", "", "Tavrik runtime error: \n\n"},
  };
  // The second newline of the expected text is the location part: with no position recorded, the
  // stack trace text is a single newline. The test therefore needs an empty position record.
  for (const Case& c : kCases) EXPECT_EQ(textOf(RuntimeErrorReport(c.message)), c.expected) << c.name;
}

// The fault handler's copy of the report, built without allocating, holds the bytes puts writes
// for RuntimeErrorReport: the report and a newline, positions included; a short buffer gets its
// first bytes and the full length.
TEST(RuntimeError, FormattedReportIsTheReportAndPutsNewline) {
  struct Case {
    const char* name;
    const char* message;
    const char* position;  // recorded under the current one, "" for none
  };
  static const Case kCases[] = {
      {"fault message", "Memory access violation", ""},
      {"empty message", "", ""},
      {"with a recorded position", "Integer divide by zero", "main.tav<3>"},
  };
  for (const Case& c : kCases) {
    // Builds a record of two entries: the row's position goes onto the stack and another becomes
    // the current one, so the report has both to list.
    if (c.position[0] != '\0') {
      currentPosition = c.position;
      PushPosition();
      currentPosition = "drovex.tav<88>";
    }
    const std::string expected = textOf(RuntimeErrorReport(c.message)) + "\n";
    char buffer[256];
    const size_t length = FormatRuntimeErrorReport(c.message, buffer, sizeof buffer);
    // The string is built from the returned length, so the check does not rely on a terminator in
    // the buffer.
    EXPECT_EQ(std::string(buffer, length), expected) << c.name;
    char shortBuffer[8];
    // The eight bytes hold "Tavrik r", with no room given up for a terminator, while the return
    // value is still the full length, so a caller can tell that the text was cut.
    EXPECT_EQ(FormatRuntimeErrorReport(c.message, shortBuffer, sizeof shortBuffer), length) << c.name;
    EXPECT_EQ(std::string(shortBuffer, sizeof shortBuffer), expected.substr(0, sizeof shortBuffer))
        << c.name;
    if (c.position[0] != '\0') {
      // Popping makes the row's position current again, so the current position must also be
      // cleared or the next row's report would list it.
      PopPosition();
      currentPosition = "";
    }
  }
}

TEST(RuntimeError, StackTraceTextListsPositionsInnermostFirstAndRestoresTheRecord) {
  EXPECT_EQ(textOf(StackTraceText()), "\n");
  EXPECT_EQ(textOf(StackTraceText()), "\n") << "the same text the second time";
  EXPECT_TRUE(positionStack.empty());
  EXPECT_STREQ(currentPosition, "");

  currentPosition = "main.tav<3>";
  PushPosition();
  currentPosition = "drovex.tav<88>";
  // The current position comes first although it is not on the stack; the pushed ones follow.
  EXPECT_EQ(textOf(StackTraceText()), "drovex.tav<88>\nmain.tav<3>\n");
  EXPECT_EQ(positionStack.size(), 1u);
  EXPECT_STREQ(currentPosition, "drovex.tav<88>");
  PopPosition();
  EXPECT_STREQ(currentPosition, "main.tav<3>");
  EXPECT_TRUE(positionStack.empty());
  // The record is global, so it is left empty for the tests that follow.
  currentPosition = "";
}

}  // namespace
