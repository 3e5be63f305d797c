// The fault guard of a web build. WebAssembly has no processor signals to catch: an invalid access
// or a division by zero is a trap that abandons every frame up to the browser, where the page
// reports it (host/web/fault_report.cpp), and a store through null is seen by the null guard
// (host/web/null_guard.h). So the guard has nothing to set up, and only runs its routine.
#include "host/platform.h"

int RunGuarded(int (*routine)()) {
  return routine();
}
