// Test application: its first update divides an integer by zero, which must end the run with the
// fault message and the runtime-error report.
#include "framework/app.h"
#include "host/program_entry.h"

namespace {

class DivideByZeroApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  // Volatile operands keep the optimiser from folding or removing the division.
  int OnUpdate() override {
    volatile int dividend = 1;
    volatile int divisor = 0;
    volatile int quotient = dividend / divisor;
    return quotient;
  }
};

}  // namespace

int AppMain() {
  (new DivideByZeroApp)->CreateAppDevice();
  return 0;
}
