// Test application for the collector check build: its mark_children leaves out one gc_ptr field,
// so the collector frees the object in it while the application still uses it every update. The
// check build must end the run at the first use after the free, with the runtime error naming the
// object's class. (Built in every build; only the check build is expected to catch the fault.)
#include "framework/app.h"
#include "host/program_entry.h"
#include "runtime/object.h"
#include "runtime/runtime_error.h"
#include "runtime/string.h"

// At global scope, so that the report names the class without a namespace.
class ForgottenPayload : public Object {
 public:
  virtual int Value() { return value; }
  int value = 7;
};

namespace {

// Updates long enough for several collection cycles; if the payload is still in use then, the
// fault was not caught and the run ends with a message saying so.
constexpr int kUpdateLimit = 600;
constexpr int kGarbagePerUpdate = 10;

class ForgetfulApp : public qv_app_App {
 public:
  // Deliberately leaves out payload: the fault under test.
  void mark_children() override {}

  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    payload = new ForgottenPayload;
    return 0;
  }

  int OnUpdate() override {
    // Garbage keeps the collector cycling, as a real application's allocations do: with fewer
    // than ten live objects its steps would have no budget at all.
    for (int i = 0; i < kGarbagePerUpdate; ++i) new Object;
    if (payload->Value() != 7 || ++updates > kUpdateLimit) {
      RaiseError(String::FromChars("the forgotten field was used without being caught"));
    }
    return 0;
  }

  gc_ptr<ForgottenPayload> payload;
  int updates = 0;
};

}  // namespace

int AppMain() {
  (new ForgetfulApp)->CreateAppDevice();
  return 0;
}
