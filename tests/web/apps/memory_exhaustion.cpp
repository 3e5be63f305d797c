// Test application for the browser: its updates allocate blocks of 256 MiB and keep them all,
// until the page's memory (2 GiB at most) runs out; the runtime's handler for a failed operator new
// ends the run. The page must show the runtime's "Out of memory" report and stay responsive.
#include "framework/app.h"
#include "host/program_entry.h"

#include <cstddef>
#include <new>
#include <vector>

namespace {

constexpr int kUpdateRate = 60;
// Large blocks reach the limit in a few updates.
constexpr size_t kBlockBytes = size_t{256} << 20;

class MemoryExhaustionApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    return 0;
  }
  int OnUpdate() override {
    kept.push_back(::operator new(kBlockBytes));
    return 0;
  }

 private:
  std::vector<void*> kept;  // never freed
};

}  // namespace

int AppMain() {
  (new MemoryExhaustionApp)->CreateAppDevice();
  return 0;
}
