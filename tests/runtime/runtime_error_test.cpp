// Runtime errors: raised errors, faults turned into errors by RunGuarded (in child processes, since
// a fault test that goes wrong kills its process), the report text and the position record.
#include "runtime/runtime_error.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string textOf(const String& s) {
  std::string out;
  for (int i = 0; i < s.Length(); ++i) out.push_back(static_cast<char>(s.UnitAt(i)));
  return out;
}

// --- Faulting routines. The pointer and the operands are volatile so the compiler can neither
// see the fault coming nor remove it.

int* volatile nullTarget = nullptr;
volatile int dividend = 10;
volatile int divisor = 0;

int storeThroughNull() {
  *nullTarget = 1;
  return 0;
}

int readThroughNull() { return *nullTarget; }

int divideByZero() { return dividend / divisor; }

int raiseFrameError() { RaiseError(String::FromChars("Image frame outside surface")); }

int raiseEmptyError() { RaiseError(String()); }

int sendFloatingPointSignal() {
  std::raise(SIGFPE);  // not a division: a sent signal, which RunGuarded does not handle
  return 0;
}

// Sent, not faulted: these carry an si_code of 0 or less and must not become runtime errors.
int raiseSegmentationSignal() {
  std::raise(SIGSEGV);
  return 0;
}

int killWithBusSignal() {
  kill(getpid(), SIGBUS);
  return 0;
}

// The quotient does not fit in an int; the processor traps it like a zero divisor. The sanitizer
// build would stop on the overflow before the trap, so its check is off here.
volatile int smallestInt = INT_MIN;
volatile int minusOne = -1;

__attribute__((no_sanitize("signed-integer-overflow"))) int divideSmallestIntByMinusOne() {
  return smallestInt / minusOne;
}

__attribute__((no_sanitize("signed-integer-overflow"))) int remainderOfSmallestIntByMinusOne() {
  return smallestInt % minusOne;
}

// What program entry does: run guarded, and report a caught runtime error.
void runAndReport(int (*routine)()) {
  try {
    int result = RunGuarded(routine);
    std::printf("returned %d\n", result);
  } catch (const char* message) {
    std::puts(RuntimeErrorReport(message).ToCString());
  }
}

int nestedFault() { return RunGuarded(storeThroughNull); }

// The inner guard's error is caught inside the outer routine, which then faults itself: the second
// fault must reach the outer guard.
int faultAfterCatchingAnInnerFault() {
  try {
    RunGuarded(storeThroughNull);
  } catch (const char*) {
    std::puts("inner caught");
  }
  return divideByZero();
}

struct ChildResult {
  std::string output;
  int status;
};

// Runs body in a child process whose standard output is captured. With silenceErrors, the child's
// standard error goes nowhere (for a child that is expected to die noisily).
ChildResult runInChild(void (*body)(), bool silenceErrors = false) {
  std::fflush(stdout);
  int fds[2];
  if (pipe(fds) != 0) return {"pipe failed", -1};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    close(fds[1]);
    if (silenceErrors) std::freopen("/dev/null", "w", stderr);
    body();
    std::fflush(stdout);
    _exit(0);
  }
  close(fds[1]);
  ChildResult result{"", -1};
  char buffer[256];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(got));
  close(fds[0]);
  waitpid(pid, &result.status, 0);
  return result;
}

bool exitedNormally(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

TEST(RuntimeError, GuardedFaultsAndRaisedErrorsReachTheReport) {
  struct Case {
    const char* name;
    void (*body)();
    const char* expected;
  };
  static const Case kCases[] = {
      // faults: the bare message from RunGuarded, then the report with its three newlines
      {"store through null", [] { runAndReport(storeThroughNull); },
       "Memory access violation\nTavrik runtime error: Memory access violation\n\n\n"},
      {"read through null", [] { runAndReport(readThroughNull); },
       "Memory access violation\nTavrik runtime error: Memory access violation\n\n\n"},
      {"integer division by zero", [] { runAndReport(divideByZero); },
       "Integer divide by zero\nTavrik runtime error: Integer divide by zero\n\n\n"},
      {"INT_MIN / -1 traps like a zero divisor", [] { runAndReport(divideSmallestIntByMinusOne); },
       "Integer divide by zero\nTavrik runtime error: Integer divide by zero\n\n\n"},
      {"INT_MIN % -1 traps like a zero divisor",
       [] { runAndReport(remainderOfSmallestIntByMinusOne); },
       "Integer divide by zero\nTavrik runtime error: Integer divide by zero\n\n\n"},
      {"a second fault after the first is caught too",
       [] {
         runAndReport(storeThroughNull);
         runAndReport(divideByZero);
       },
       "Memory access violation\nTavrik runtime error: Memory access violation\n\n\n"
       "Integer divide by zero\nTavrik runtime error: Integer divide by zero\n\n\n"},
      {"a fault in a nested guard is written once", [] { runAndReport(nestedFault); },
       "Memory access violation\nTavrik runtime error: Memory access violation\n\n\n"},
      {"after an inner guard ends, faults go to the outer one",
       [] { runAndReport(faultAfterCatchingAnInnerFault); },
       "Memory access violation\ninner caught\nInteger divide by zero\n"
       "Tavrik runtime error: Integer divide by zero\n\n\n"},
      // raised errors: the report only
      {"raised error", [] { runAndReport(raiseFrameError); },
       "Tavrik runtime error: Image frame outside surface\n\n\n"},
      {"raised error with an empty message", [] { runAndReport(raiseEmptyError); },
       "Tavrik runtime error: \n\n\n"},
      {"no error", [] { runAndReport([] { return 7; }); }, "returned 7\n"},
  };
  for (const Case& c : kCases) {
    ChildResult result = runInChild(c.body);
    EXPECT_EQ(result.output, c.expected) << c.name;
    EXPECT_TRUE(exitedNormally(result.status)) << c.name << ": status " << result.status;
  }
}

int faultOnAnotherThread() {
  std::thread worker([] { storeThroughNull(); });
  worker.join();
  return 0;
}

TEST(RuntimeError, OtherFaultsAreNotHandled) {
  struct Case {
    const char* name;
    int (*routine)();
  };
  static const Case kCases[] = {
      {"a sent floating-point signal", sendFloatingPointSignal},
      // Once converted into "Memory access violation": a signal from outside is no fault of ours.
      {"a raised segmentation signal", raiseSegmentationSignal},
      {"a bus signal sent with kill", killWithBusSignal},
      {"a fault on a thread other than the guarded one", faultOnAnotherThread},
  };
  for (const Case& c : kCases) {
    static int (*routine)();
    routine = c.routine;
    ChildResult result = runInChild([] { runAndReport(routine); }, true);
    EXPECT_EQ(result.output, "") << c.name << ": no bare message and no report";
    EXPECT_FALSE(exitedNormally(result.status)) << c.name << ": the signal's previous handling ends the process";
  }
}

// --- In-process behaviour ---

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
      ADD_FAILURE() << c.name << ": RaiseError returned";
    } catch (char* thrown) {
      EXPECT_STREQ(thrown, c.expected) << c.name;
    }
  }
}

TEST(RuntimeError, RunGuardedReturnsTheRoutinesResult) {
  struct Case {
    const char* name;
    int (*routine)();
    int expected;
  };
  static const Case kCases[] = {
      {"zero", [] { return 0; }, 0},
      {"positive", [] { return 42; }, 42},
      {"negative", [] { return -3; }, -3},
      {"nested", [] { return RunGuarded([] { return 5; }) + 1; }, 6},
  };
  for (const Case& c : kCases) EXPECT_EQ(RunGuarded(c.routine), c.expected) << c.name;
}

// The SIGSEGV handler as sigaction reports it, to see when guards install and restore theirs.
void* currentSegvHandler() {
  struct sigaction action;
  sigaction(SIGSEGV, nullptr, &action);
  return (action.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*>(action.sa_sigaction)
                                             : reinterpret_cast<void*>(action.sa_handler);
}

void* handlerOutside;
void* handlerInOuterGuard;
void* handlerInInnerGuard;
void* handlerAfterInnerGuard;

TEST(RuntimeError, GuardsInstallTheirHandlerAndTheOutermostRestoresThePreviousOne) {
  handlerOutside = currentSegvHandler();
  RunGuarded([] {
    handlerInOuterGuard = currentSegvHandler();
    RunGuarded([] {
      handlerInInnerGuard = currentSegvHandler();
      return 0;
    });
    handlerAfterInnerGuard = currentSegvHandler();
    return 0;
  });
  EXPECT_NE(handlerInOuterGuard, handlerOutside);
  EXPECT_EQ(handlerInInnerGuard, handlerInOuterGuard);
  EXPECT_EQ(handlerAfterInnerGuard, handlerInOuterGuard) << "an inner guard leaves the outer one's handler";
  EXPECT_EQ(currentSegvHandler(), handlerOutside);

  EXPECT_THROW(RunGuarded(raiseFrameError), char*);
  EXPECT_EQ(currentSegvHandler(), handlerOutside) << "restored when an error leaves the guard too";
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
    if (c.position[0] != '\0') {
      currentPosition = c.position;
      PushPosition();
      currentPosition = "drovex.tav<88>";
    }
    const std::string expected = textOf(RuntimeErrorReport(c.message)) + "\n";
    char buffer[256];
    const size_t length = FormatRuntimeErrorReport(c.message, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, length), expected) << c.name;
    char shortBuffer[8];
    EXPECT_EQ(FormatRuntimeErrorReport(c.message, shortBuffer, sizeof shortBuffer), length) << c.name;
    EXPECT_EQ(std::string(shortBuffer, sizeof shortBuffer), expected.substr(0, sizeof shortBuffer))
        << c.name;
    if (c.position[0] != '\0') {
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
  EXPECT_EQ(textOf(StackTraceText()), "drovex.tav<88>\nmain.tav<3>\n");
  EXPECT_EQ(positionStack.size(), 1u);
  EXPECT_STREQ(currentPosition, "drovex.tav<88>");
  PopPosition();
  EXPECT_STREQ(currentPosition, "main.tav<3>");
  EXPECT_TRUE(positionStack.empty());
  currentPosition = "";
}

}  // namespace
