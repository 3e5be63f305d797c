// Call stack of a runtime error: the return addresses captured where the error began, and their
// report on standard error with function names and source lines.
//
// Use: program entry, after the report of a caught runtime error on standard output:
//   WriteErrorCallStack(stderr);
// writes
//   Call stack, innermost first:
//     #0 (anonymous namespace)::DivideByZeroApp::OnUpdate() at /src/app.cpp:18
//     #1 gxtkApp::Update() at /src/host/app.cpp:97
//     ...
// one line a frame down to main; at most 64, then "  ... outer frames left out". A frame without
// debug information gives its module and offset instead of file:line; one without a symbol "??".
//
// Under the hood: linking this file arms errorStackCapture (runtime/runtime_error.h), which walks
// the stack with the compiler's unwinder into a fixed buffer of return addresses; nothing is
// allocated there, since it also runs in the fault handler. Names, files and lines are looked up
// only when the stack is written, with elfutils' libdwfl over the process's own mappings.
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
