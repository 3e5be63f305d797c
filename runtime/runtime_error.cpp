// Runtime errors: RaiseError, the fault messages, the position record and the report text.
#include "runtime/runtime_error.h"

#include <cassert>

// Carries an error from the place that raises it to the text a user reads. RaiseError copies the
// message to a C string and throws it; a catcher hands that to RuntimeErrorReport, which builds
// the report from Strings. FormatRuntimeErrorReport writes the same text into a caller's buffer
// instead. Both read the position globals, so a change to one layout must be made in the other.
const char* currentPosition = "";
void (*errorStackCapture)(bool inFaultHandler) = nullptr;
const FaultReportHooks* faultReportHooks = nullptr;
std::vector<const char*> positionStack;

namespace {

constexpr char kAccessViolationMessage[] = "Memory access violation";
constexpr char kIntegerDivideByZeroMessage[] = "Integer divide by zero";
constexpr char kReportPrefix[] = "Tavrik runtime error: ";
constexpr char kLineEnd[] = "\n";

// Appends text to buffer at length, keeping within size; returns the new full length.
size_t appendText(char* buffer, size_t size, size_t length, const char* text) {
  // Counting goes on past size while storing stops: "abc" at length 2 with size 4 stores 'a' and
  // 'b' and returns 5.
  for (; *text != '\0'; ++text, ++length) {
    if (length < size) buffer[length] = *text;
  }
  return length;
}

}  // namespace

void RaiseError(String message) {
  if (errorStackCapture != nullptr)
    errorStackCapture(false);
  // The thrown pointer is to a collected copy, not to message's own block, which message releases
  // when it is destroyed.
  throw message.ToCString();
}

const char* FaultMessage(uint32_t exceptionCode) {
  switch (exceptionCode) {
    case kAccessViolationCode:
      return kAccessViolationMessage;
    case kIntegerDivideByZeroCode:
      return kIntegerDivideByZeroMessage;
    default:
      return nullptr;
  }
}

void PushPosition() { positionStack.push_back(currentPosition); }

void PopPosition() {
  // back() and pop_back() are undefined on an empty vector, and NDEBUG removes this check, so each
  // pop needs an earlier push.
  assert(!positionStack.empty() && "PopPosition without a matching PushPosition");
  currentPosition = positionStack.back();
  positionStack.pop_back();
}

String StackTraceText() {
  String text;
  String lineEnd = String::FromChars(kLineEnd);
  // Pushing the current position lets one loop print it first; PopPosition then restores both
  // globals.
  PushPosition();
  for (size_t i = positionStack.size(); i > 0; --i) {
    text = text + String::FromChars(positionStack[i - 1]) + lineEnd;
  }
  PopPosition();
  return text;
}

size_t FormatRuntimeErrorReport(const char* message, char* buffer, size_t size) {
  size_t length = appendText(buffer, size, 0, kReportPrefix);
  length = appendText(buffer, size, length, message);
  length = appendText(buffer, size, length, kLineEnd);
  // StackTraceText's lines, read in place: the current position, then the stack innermost first.
  length = appendText(buffer, size, length, currentPosition);
  length = appendText(buffer, size, length, kLineEnd);
  for (size_t i = positionStack.size(); i > 0; --i) {
    length = appendText(buffer, size, length, positionStack[i - 1]);
    length = appendText(buffer, size, length, kLineEnd);
  }
  // RuntimeErrorReport lacks this last line end, because puts supplies it there.
  return appendText(buffer, size, length, kLineEnd);
}

String RuntimeErrorReport(const char* message) {
  return String::FromChars(kReportPrefix) + String::FromChars(message) + String::FromChars(kLineEnd) +
         StackTraceText();
}
