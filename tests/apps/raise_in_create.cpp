// Test application: raises a runtime error in OnCreate, before any frame.
#include "framework/app.h"
#include "host/program_entry.h"
#include "runtime/runtime_error.h"
#include "runtime/string.h"

namespace {

class RaiseInCreateApp : public qv_app_App {
 public:
  int OnCreate() override { RaiseError(String::FromChars("Raised in OnCreate")); }
};

}  // namespace

int AppMain() {
  (new RaiseInCreateApp)->CreateAppDevice();
  return 0;
}
