// Test application, for the desktop and the browser: its first update recurses without end with
// 4 KiB of locals a level. In the browser the stack in memory (5 MiB) runs out long before the
// browser's own stack, and the page must show the desktop's access violation report, not run on
// over the program's data; on the desktop the large frames end in the same report.
#include "framework/app.h"
#include "host/program_entry.h"

#include <climits>

namespace {

constexpr int kUpdateRate = 60;
constexpr int kFrameBytes = 4096;

// Read at every level, so the compiler can neither see that the recursion never ends nor turn it
// into a loop.
volatile int depthLimit = INT_MAX;

int descend(int depth) {
  volatile char frame[kFrameBytes];
  frame[depth % kFrameBytes] = static_cast<char>(depth);
  if (depth == depthLimit)
    return 0;
  return descend(depth + 1) + frame[depth % kFrameBytes];
}

class DeepFramesApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    return 0;
  }
  int OnUpdate() override { return descend(0); }
};

}  // namespace

int AppMain() {
  (new DeepFramesApp)->CreateAppDevice();
  return 0;
}
