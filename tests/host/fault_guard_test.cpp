// The desktop's fault guard: faults turned into runtime errors by RunGuarded (in child processes,
// since a fault test that goes wrong kills its process), raised errors through the guard, faults
// that are not the guard's, and the handlers guards install and give back.
#include "host/platform.h"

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

TEST(FaultGuard, GuardedFaultsAndRaisedErrorsReachTheReport) {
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

TEST(FaultGuard, OtherFaultsAreNotHandled) {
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

TEST(FaultGuard, RunGuardedReturnsTheRoutinesResult) {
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

TEST(FaultGuard, GuardsInstallTheirHandlerAndTheOutermostRestoresThePreviousOne) {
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

}  // namespace
