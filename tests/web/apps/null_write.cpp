// Test application for the browser: its first update stores through a null pointer, which in
// WebAssembly does not fault; the run must still end with the desktop's access violation report.
#include "framework/app.h"
#include "host/program_entry.h"

namespace {

constexpr int kUpdateRate = 60;
// A field some way into a null object, as a store through a null object pointer writes.
constexpr int kFieldOffset = 12;

class NullWriteApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    return 0;
  }
  // Volatile keeps the optimiser from removing the store or replacing it with a trap.
  int OnUpdate() override {
    int* volatile object = nullptr;
    object[kFieldOffset] = 1;
    return 0;
  }
};

}  // namespace

int AppMain() {
  (new NullWriteApp)->CreateAppDevice();
  return 0;
}
