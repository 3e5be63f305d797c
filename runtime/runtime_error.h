// Runtime errors: the one thrown error of the system (a const char* message), the messages of the
// faults a platform's fault guard turns into it, the hooks that guard reports through, the position
// record and the report text.
//
// Use:
//   RaiseError(String::FromChars("Image frame outside surface"));   // throws char*
//   catch (const char* m) { std::puts(RuntimeErrorReport(m).ToCString()); }   // program entry
//
// A platform turns a processor fault into the runtime error of FaultMessage: it writes the bare
// message with puts and throws it. Before anything is unwound, RaiseError and the platform's fault
// handler call errorStackCapture, which the host sets to record the call stack of the error.
//
// After a fault the heap, its lock and the faulting stack may all be broken (a fault inside malloc
// leaves the allocator's lock held), so a program cannot count on the throw, which allocates, nor
// on the unwinding. A program that wants its report whatever state it is in sets faultReportHooks:
// the fault handler then has the report written at once, and the guard ends the process instead of
// throwing.
#pragma once

#include "runtime/string.h"

#include <cstdint>
#include <vector>

// The platform exception codes of the two faults a fault guard turns into runtime errors.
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

// Takes over the report of a converted fault from the fault guard; null (the default): the guard
// writes the bare message with puts and throws it. Program entry sets it for the whole run.
struct FaultReportHooks {
  // Called in the fault handler, on the handler's own stack, before the jump back into the guard,
  // with the fault's message and the signal's context (a ucontext_t*). Writes the report at once and
  // keeps the call stack; may neither allocate nor take a lock the faulting code could hold.
  void (*report)(const char* message, void* signalContext);
  // Called by the guard after the jump, on the guarded thread's stack, in place of the throw:
  // writes what is left of the report and ends the process. Does not return.
  void (*finish)(const char* message);
};
extern const FaultReportHooks* faultReportHooks;

// The bytes program entry writes for a caught runtime error with this message: the report
// (RuntimeErrorReport) and the newline puts adds. Built without allocating, for the fault handler;
// writes at most size bytes (with no terminating NUL) into buffer and returns the full length.
size_t FormatRuntimeErrorReport(const char* message, char* buffer, size_t size);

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
