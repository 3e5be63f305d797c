// Call stack of a runtime error: the return addresses captured where the error began, and their
// report on standard error with function names and source lines.
//
// Use: program entry, after the report of a caught runtime error on standard output:
//   WriteErrorCallStack(stderr);
// and, for the faults and exceptions that end the run without unwinding it,
//   ArmFatalErrorReports(70);
// writes
//   Call stack, innermost first:
//     #0 (anonymous namespace)::DivideByZeroApp::OnUpdate() at /src/app.cpp:18
//     #1 gxtkApp::Update() at /src/host/app.cpp:97
//     ...
// one line a frame down to main; at most 64, then "  ... outer frames left out". A frame without
// debug information gives its module and offset instead of file:line; one without a symbol "??".
// A name wider than 200 columns keeps its head and tail around "...". A fault at a program counter
// outside the program's code (a call through a null or wild pointer) starts the stack at the
// caller, after a line that says so; a stack that cannot be read ends with a line that says so.
//
// Under the hood: linking this file arms errorStackCapture (runtime/runtime_error.h), which walks
// the stack with the compiler's unwinder into a fixed buffer of return addresses; nothing is
// allocated there, since it also runs in the fault handler. Names, files and lines are looked up
// only when the stack is written, with elfutils' libdwfl over the process's own mappings, from
// local files only (never a debuginfod server), the executable through /proc/self/exe.
// Not done: the functions inlined into a frame are not listed; the line is the innermost one.
#pragma once

#include <cstdio>

// Writes the call stack captured at the latest runtime error to out and forgets it; writes nothing
// when none was captured.
void WriteErrorCallStack(std::FILE* out);

// The whole report of a runtime error with the given message, as program entry gives it: the
// report text (RuntimeErrorReport) on standard output, then the call stack on standard error. A
// web build also shows both in the page's error area and tells the page that the program ended.
void WriteRuntimeErrorReport(const char* message);

// The number of frames captured at the latest runtime error (0: none).
int ErrorCallStackDepth();

// Arms, for the rest of the process, the reports of a run that cannot end through program entry's
// handler for runtime errors, each ending the process with exitCode:
//   - a fault RunGuarded converts: its report goes to standard output at once from the fault
//     handler, byte for byte as RunGuarded and program entry would write it, whatever state the
//     heap and the stack are in; the call stack follows on standard error as far as it can be
//     read, without names when the fault came from inside the memory allocator;
//   - a C++ exception that nothing catches: "Tavrik runtime error: Uncaught exception " + its type
//     + ": " + its what(), with the report's newlines, then the call stack where it was thrown.
// Neither unwinds or shuts down: the stack, the heap or a lock may be broken. A web build reports
// its traps through the page instead and arms nothing here.
void ArmFatalErrorReports(int exitCode);

// From now on the process ends with exitCode within a few seconds, whatever happens: program
// entry calls it before a runtime error's report, so that neither the report nor the shutdown
// after it can hang (a web page has nothing to bound).
void BoundErrorReport(int exitCode);
