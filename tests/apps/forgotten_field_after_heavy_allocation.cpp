// Test application for the collector check build: as forgotten_field, but it makes 2,000 garbage
// objects every update and uses the forgotten field only at update 11, after tens of thousands of
// blocks have been freed. The check build must still end the run at that use, with the runtime
// error naming the object's class: the freed block must not have been handed out again.
#include "framework/app.h"
#include "host/program_entry.h"
#include "runtime/object.h"
#include "runtime/runtime_error.h"
#include "runtime/string.h"

// At global scope, so that the report names the class without a namespace.
class HeavyForgottenPayload : public Object {
 public:
  virtual int Value() { return value; }
  int value = 7;
};

namespace {

constexpr int kGarbagePerUpdate = 2000;
// The update that uses the field: by then 20,000 objects have become garbage, more than the
// 16,384 freed blocks a smaller quarantine would hold.
constexpr int kUseAtUpdate = 11;

class HeavyForgetfulApp : public qv_app_App {
 public:
  // Deliberately leaves out payload: the fault under test.
  void mark_children() override {}

  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    payload = new HeavyForgottenPayload;
    return 0;
  }

  int OnUpdate() override {
    for (int i = 0; i < kGarbagePerUpdate; ++i)
      new Object;
    if (++updates == kUseAtUpdate) {
      int value = payload->Value();
      RaiseError(String::FromChars(value == 7 ? "the forgotten field was used without being caught"
                                              : "the forgotten field read another object"));
    }
    return 0;
  }

  gc_ptr<HeavyForgottenPayload> payload;
  int updates = 0;
};

}  // namespace

int AppMain() {
  (new HeavyForgetfulApp)->CreateAppDevice();
  return 0;
}
