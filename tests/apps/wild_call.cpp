// Test application: its first update calls through a function pointer that holds a wild address,
// as a virtual call through a freed object does. The fault must end the run with its report; the
// fault handler once faulted in its turn reading the instruction bytes at that address, and the
// kernel ended the process with no report at all.
#include "framework/app.h"
#include "host/program_entry.h"

#include <cstdint>

namespace {

using Routine = int (*)();

// A possible user-space address that nothing in a running program maps: far below the executable,
// the heap and the libraries. (An impossible one, with bit 47 set, faults at the call itself.)
constexpr uintptr_t kWildAddress = 0x1ead0000beefu;

// Volatile, so the compiler can neither see what is called nor remove the call.
Routine volatile wildRoutine = reinterpret_cast<Routine>(kWildAddress);

class WildCallApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  int OnUpdate() override { return wildRoutine() + 1; }
};

}  // namespace

int AppMain() {
  (new WildCallApp)->CreateAppDevice();
  return 0;
}
