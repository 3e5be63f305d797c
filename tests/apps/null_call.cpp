// Test application: its first update calls through a null function pointer. The report must come,
// and its call stack must start at the caller: the fault's program counter is 0, so a walk from
// there once showed only the fault handler's own frames.
#include "framework/app.h"
#include "host/program_entry.h"

namespace {

using Routine = int (*)();

// Volatile, so the compiler can neither see that it is null nor remove the call.
Routine volatile nullRoutine = nullptr;

class NullCallApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  int OnUpdate() override { return nullRoutine() + 1; }
};

}  // namespace

int AppMain() {
  (new NullCallApp)->CreateAppDevice();
  return 0;
}
