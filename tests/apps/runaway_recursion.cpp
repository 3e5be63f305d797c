// Test application, for the desktop and the browser: its first update recurses without end, until
// the stack runs out. The stack overflow must end the run with the report of an invalid memory
// access, as any other does; the page must show that report and stay responsive.
#include "framework/app.h"
#include "host/program_entry.h"

#include <climits>

namespace {

// Read at every level, so the compiler can neither see that the recursion never ends nor turn it
// into a loop.
volatile int depthLimit = INT_MAX;

// Each level keeps a buffer alive across its call, so every level takes stack of its own (in
// memory too, in the browser).
int descend(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (depth == depthLimit)
    return 0;
  return descend(depth + 1) + frame[0];
}

class RunawayRecursionApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  int OnUpdate() override { return descend(0); }
};

}  // namespace

int AppMain() {
  (new RunawayRecursionApp)->CreateAppDevice();
  return 0;
}
