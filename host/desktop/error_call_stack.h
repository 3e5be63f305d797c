// The desktop's call stack of an error, as the reports that end a run use it (fault_report.cpp):
// a capture from a fault's signal context that survives faults of its own, a capture where
// std::terminate runs, and a writer that can go on without names when the heap cannot be trusted.
// Kept apart from host/platform.h, the interface every platform shares.
//
// Nothing here allocates or takes a lock except WriteKeptCallStack with names, which looks them up
// with elfutils.
#pragma once

#include <cstdint>

// Keeps the call stack of a fault from the fault handler's signal context (a ucontext_t*), on the
// handler's own stack. When the program counter lies outside every executable mapping (a call
// through a null or wild pointer), the stack starts at the return address the call left at the
// stack pointer, the caller; when that is no code either, none is kept and the report says so. A
// fault inside the capture, caught by the caller's handler through AbandonRunningCapture, ends it
// with the frames walked so far.
void CaptureFaultCallStack(void* signalContext);

// Called from a signal handler: when a capture runs on the calling thread, jumps back into it (it
// keeps what it has walked and returns); otherwise returns at once.
void AbandonRunningCapture();

// Keeps the call stack of the caller of the function that calls this, leaving out the innermost
// frames of the C++ runtime support (std::terminate, the throw): for a report from
// std::terminate's handler.
void CaptureCallStackAboveTerminate();

// The kept frames, innermost first: an address inside each frame's current instruction.
int KeptFrameCount();
uintptr_t KeptFrame(int index);

// Writes the kept stack to the file descriptor and forgets it. With names, each frame gets its
// function, file and line (looked up with elfutils, which allocates); without, its module and
// offset only, from /proc/self/maps, with a line that says why the names are left out.
void WriteKeptCallStack(int fd, bool names);

// From a signal handler that cuts WriteKeptCallStack short: the frames it has not written yet,
// without names, and a line that says so.
void WriteRestOfCallStackWithoutNames(int fd);

// Writes all of text to the file descriptor, retrying short writes; gives up on an error.
void WriteAllText(int fd, const char* text, uint64_t length);
