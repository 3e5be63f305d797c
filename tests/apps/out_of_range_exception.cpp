// Test application: its first update reads past the end of a std::vector with at(), which throws
// std::out_of_range. Nothing catches it: the run must end with a report that names the exception's
// type and text, and the call stack where it was thrown. It once ended in abort, with no report.
#include "framework/app.h"
#include "host/program_entry.h"

#include <vector>

namespace {

// Volatile, so the compiler cannot see that the index is out of range.
volatile size_t pastTheEnd = 5;

class OutOfRangeApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  int OnUpdate() override {
    std::vector<int> values(3);
    return values.at(pastTheEnd);
  }
};

}  // namespace

int AppMain() {
  (new OutOfRangeApp)->CreateAppDevice();
  return 0;
}
