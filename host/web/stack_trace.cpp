// Call stack of a runtime error, web build: nothing is captured, since the compiler's unwinder
// cannot walk WebAssembly's stack from inside; the browser's console shows the stack of a trap.
#include "host/stack_trace.h"

void WriteErrorCallStack(std::FILE* /*out*/) {}

int ErrorCallStackDepth() {
  return 0;
}
