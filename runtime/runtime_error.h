// Runtime errors: the one thrown error of the system (a const char* message), the guard that turns
// processor faults into it, the position record and the report text.
//
// Use:
//   RaiseError(String::FromChars("Image frame outside surface"));   // throws char*
//   try { RunGuarded(AppMain); } catch (const char* m) {
//     std::puts(RuntimeErrorReport(m).ToCString());
//   }
//
// RunGuarded turns an invalid memory access (SIGSEGV, SIGBUS) and an integer division by zero
// (SIGFPE with FPE_INTDIV) inside its routine into the messages of FaultMessage: it abandons the
// routine, writes the bare message with puts and throws it. Destructors of the abandoned frames do
// not run. Other faults, and these signals when another process or raise sent them, are passed on
// to whatever handled them before. Only program entry catches runtime errors.
//
// The fault handler runs on a signal stack of its own while a guard runs, so a stack overflow (the
// guard page under an exhausted stack) is reported as "Memory access violation" like any other
// invalid access. Before anything is unwound, RaiseError and the fault handler call
// errorStackCapture, which the host sets to record the call stack of the error.
//
// After a fault the heap, its lock and the faulting stack may all be broken (a fault inside malloc
// leaves the allocator's lock held), so a program cannot count on the throw, which allocates, nor
// on the unwinding. A program that wants its report whatever state it is in sets faultReportHooks:
// the handler then has the report written at once, and RunGuarded ends the process instead of
// throwing.
//
// The processor traps INT_MIN / -1 (and INT_MIN % -1) like a zero divisor, so that overflow is
// reported as "Integer divide by zero" too: better than the crash it would otherwise be. (In a web
// build INT_MIN / -1 traps the same way, but INT_MIN % -1 gives 0.)
#pragma once

#include "runtime/string.h"

#include <cstdint>
#include <vector>

// The platform exception codes of the two faults RunGuarded handles.
constexpr uint32_t kAccessViolationCode = 0xC0000005u;
constexpr uint32_t kIntegerDivideByZeroCode = 0xC0000094u;

// Throws message.ToCString() as a char*. Does not return.
[[noreturn]] void RaiseError(String message);

// Records the call stack where a runtime error begins; null (the default): nothing is recorded.
// Called at the top of RaiseError (inFaultHandler false: the caller's frame and RaiseError's are
// the two innermost) and from the fault handler (true: the handler's frames and the kernel's
// signal frame lie above the faulting one), on the handler's own stack, where it may not allocate
// or take locks that the faulting code could hold.
extern void (*errorStackCapture)(bool inFaultHandler);

// Takes over the report of a converted fault from RunGuarded; null (the default): RunGuarded writes
// the bare message with puts and throws it. Program entry sets it for the whole run.
struct FaultReportHooks {
  // Called in the fault handler, on the handler's own stack, before the jump back into RunGuarded,
  // with the fault's message and the signal's context (a ucontext_t*). Writes the report at once and
  // keeps the call stack; may neither allocate nor take a lock the faulting code could hold.
  void (*report)(const char* message, void* signalContext);
  // Called by RunGuarded after the jump, on the guarded thread's stack, in place of the throw:
  // writes what is left of the report and ends the process. Does not return.
  void (*finish)(const char* message);
};
extern const FaultReportHooks* faultReportHooks;

// The bytes program entry writes for a caught runtime error with this message: the report
// (RuntimeErrorReport) and the newline puts adds. Built without allocating, for the fault handler;
// writes at most size bytes (with no terminating NUL) into buffer and returns the full length.
size_t FormatRuntimeErrorReport(const char* message, char* buffer, size_t size);

// Calls routine and returns its result; a fault with a FaultMessage becomes a runtime error.
// Guards nest: a fault goes to the innermost guard that is running.
int RunGuarded(int (*routine)());

// "Memory access violation" for kAccessViolationCode, "Integer divide by zero" for
// kIntegerDivideByZeroCode, null for any other code.
const char* FaultMessage(uint32_t exceptionCode);

// The source position being executed (the empty text: nothing in this system records positions)
// and the positions of the calls under way, innermost last. Both are plain globals; the texts are
// static and not owned.
extern const char* currentPosition;
extern std::vector<const char*> positionStack;

// Appends currentPosition to positionStack.
void PushPosition();
// Sets currentPosition to the last entry of positionStack and removes that entry.
void PopPosition();

// The location text of a report: each recorded position, innermost first, each followed by "\n".
// With nothing recorded it is a single "\n". Leaves the position record as it found it.
String StackTraceText();

// "Tavrik runtime error: " + message + "\n" + StackTraceText(): the report program entry writes
// with puts for a caught runtime error.
String RuntimeErrorReport(const char* message);
