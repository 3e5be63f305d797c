// Test application for the browser: its first update saves the state 5,000 calls deep, then
// prints what the save answered and what a load reads back, and closes. The desktop saves at that
// depth; the page must too.
#include "framework/app.h"
#include "framework/app_files.h"
#include "host/platform.h"
#include "host/program_entry.h"

#include <cstdio>

namespace {

constexpr int kUpdateRate = 60;
constexpr int kSaveDepth = 5000;

// Read at every level, so the compiler can neither see the depth nor turn the calls into a loop.
volatile int saveDepth = kSaveDepth;

int saveAt(int depth) {
  volatile char frame[64];
  frame[0] = static_cast<char>(depth);
  if (depth == saveDepth)
    return qv_app_SaveState(String::FromChars("deep save"));
  return saveAt(depth + 1) + frame[0] - frame[0];
}

class DeepSaveApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    return 0;
  }
  int OnUpdate() override {
    int result = saveAt(0);
    std::printf("saved %d\n", result);
    std::printf("loaded %s\n", qv_app_LoadState().ToCString());
    RequestWindowClose();
    return 0;
  }
};

}  // namespace

int AppMain() {
  (new DeepSaveApp)->CreateAppDevice();
  return 0;
}
