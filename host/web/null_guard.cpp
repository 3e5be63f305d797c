// The null guard of a web build: the lowest bytes of memory compared with their first contents.
#include "host/web/null_guard.h"

#include "runtime/runtime_error.h"

#include <cstdio>

// The page's side, web/library_fault.js: the memory is read from the browser's side, since in C++ a
// load through address 0 is undefined.
extern "C" {
void hurlbane_remember_low_memory(int count);
int hurlbane_low_memory_changed(int count);
}

void ArmNullGuard() {
  hurlbane_remember_low_memory(kNullPageBytes);
}

void CheckNullGuard() {
  if (!hurlbane_low_memory_changed(kNullPageBytes))
    return;
  const char* message = FaultMessage(kAccessViolationCode);
  std::puts(message);
  // The stack of the check, after the frame that stored: the nearest to the store there is.
  if (errorStackCapture != nullptr)
    errorStackCapture(false);
  throw message;
}
