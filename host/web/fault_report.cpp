// The report of a fault that WebAssembly turns into a trap, in a web build. A trap cannot be caught
// inside the program: it abandons every frame up to the browser, where the page's script
// (web/hurlbane_pre.js) names the fault, keeps the trap's stack and calls
// hurlbane_web_report_fault. That writes what RunGuarded and program entry write for the same
// fault on the desktop (the page shows the report and the stack), then lets the sound go.
#include "host/platform.h"
#include "host/program_entry.h"
#include "runtime/runtime_error.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>

extern "C" EMSCRIPTEN_KEEPALIVE void hurlbane_web_report_fault(uint32_t exceptionCode) {
  const char* message = FaultMessage(exceptionCode);
  if (message == nullptr) return;
  std::puts(message);
  WriteRuntimeErrorReport(message);
  // The run is over, as after a reported runtime error on the desktop: no sound plays on.
  CloseAudioDevice();
}
