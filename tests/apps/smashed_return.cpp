// Test application: its first update overruns a stack buffer over the return address with a wild
// one, so the function's return goes there. The report must come; the call stack beyond the wild
// address cannot be read, and the capture must say so instead of faulting in its turn (the
// unwinder reads the instruction bytes at a return address it has no unwind table for).
#include "framework/app.h"
#include "host/program_entry.h"

#include <cstdint>

namespace {

// Not even a possible address (bit 47 set, the bits above it clear): the processor refuses the
// return itself, and the unwinder meets the address as the next frame's.
constexpr uint64_t kWildAddress = 0xdeadbeefdeadbeefu;

// Words written from the start of a two-word buffer: far past the saved registers and the return
// address of the frame. Volatile, and written through a pointer the compiler cannot follow, so
// that it neither sees the overrun nor treats the loop as ending early.
volatile int overrunWords = 16;

// Without a stack protector (a build may turn one on), which would abort before the return.
__attribute__((noinline, no_stack_protector)) int overrunAndReturn() {
  volatile uint64_t buffer[2] = {0, 0};
  volatile uint64_t* volatile cursor = buffer;
  for (int i = 0; i < overrunWords; ++i)
    cursor[i] = kWildAddress;
  return static_cast<int>(buffer[0] & 1);
}

class SmashedReturnApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  int OnUpdate() override { return overrunAndReturn() + 1; }
};

}  // namespace

int AppMain() {
  (new SmashedReturnApp)->CreateAppDevice();
  return 0;
}
