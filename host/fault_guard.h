// The fault guard: runs a routine and turns the processor faults inside it into runtime errors
// (runtime/runtime_error.h). Each platform provides it: the desktop over POSIX signals
// (host/desktop/fault_guard.cpp), the web, where a fault is a trap the page reports or a store the
// null guard sees, as a plain call (host/web/fault_guard.cpp).
//
// Use (program entry does this):
//   try { RunGuarded(AppMain); } catch (const char* m) {
//     std::puts(RuntimeErrorReport(m).ToCString());
//   }
//
// On the desktop, RunGuarded turns an invalid memory access (SIGSEGV, SIGBUS) and an integer
// division by zero (SIGFPE with FPE_INTDIV) inside its routine into the messages of FaultMessage:
// it abandons the routine, writes the bare message with puts and throws it. Destructors of the
// abandoned frames do not run. Other faults, and these signals when another process or raise sent
// them, are passed on to whatever handled them before. Only program entry catches runtime errors.
//
// The fault handler runs on a signal stack of its own while a guard runs, so a stack overflow (the
// guard page under an exhausted stack) is reported as "Memory access violation" like any other
// invalid access. Before anything is unwound, the fault handler calls errorStackCapture, or hands
// the report to faultReportHooks when a program set them; RunGuarded then ends the process instead
// of throwing (runtime/runtime_error.h says why).
//
// The processor traps INT_MIN / -1 (and INT_MIN % -1) like a zero divisor, so that overflow is
// reported as "Integer divide by zero" too: better than the crash it would otherwise be. (In a web
// build INT_MIN / -1 traps the same way, but INT_MIN % -1 gives 0.)
#pragma once

// Calls routine and returns its result; a fault with a FaultMessage becomes a runtime error.
// Guards nest: a fault goes to the innermost guard that is running.
int RunGuarded(int (*routine)());
