// Test application for the browser: it prints a line that looks like a runtime error's report and
// goes on running. Printed text must not open the page's error area.
#include "framework/app.h"
#include "host/program_entry.h"

#include <cstdio>

namespace {

constexpr int kUpdateRate = 60;

class FakeReportApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    std::puts("Tavrik runtime error: only printed");
    return 0;
  }
  int OnUpdate() override { return 0; }
};

}  // namespace

int AppMain() {
  (new FakeReportApp)->CreateAppDevice();
  return 0;
}
