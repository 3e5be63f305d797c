// The null guard of a web build: the lowest bytes of memory compared with their first contents.
#include "host/web/null_guard.h"

#include "runtime/runtime_error.h"

#include <emscripten.h>

#include <cstdio>

namespace {

// The memory is read from the browser's side: in C++ a load through address 0 is undefined.
EM_JS(void, rememberLowMemory, (int count), {
  Module['hurlbaneLowMemory'] = HEAPU8.slice(0, count);
});

EM_JS(int, lowMemoryChanged, (int count), {
  var kept = Module['hurlbaneLowMemory'];
  if (!kept) return 0;
  var now = HEAPU8.subarray(0, count);
  for (var i = 0; i < count; ++i) {
    if (now[i] !== kept[i]) {
      now.set(kept);
      return 1;
    }
  }
  return 0;
});

}  // namespace

void ArmNullGuard() { rememberLowMemory(kNullPageBytes); }

void CheckNullGuard() {
  if (!lowMemoryChanged(kNullPageBytes)) return;
  const char* message = FaultMessage(kAccessViolationCode);
  std::puts(message);
  // The stack of the check, after the frame that stored: the nearest to the store there is.
  if (errorStackCapture != nullptr)
    errorStackCapture(false);
  throw message;
}
