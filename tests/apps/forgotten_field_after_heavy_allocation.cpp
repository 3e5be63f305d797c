// Test application for the collector check build: as forgotten_field, but it makes 2,000 garbage
// objects every update and uses the forgotten reference only at update 11, after tens of thousands
// of blocks have been freed. The reference is kept in a std::vector, whose storage the check's
// search before the sweep cannot see, so only the use can be caught: the check build must end the
// run at that use, with the runtime error naming the object's class. The freed block must not
// have been handed out again.
#include "framework/app.h"
#include "host/program_entry.h"
#include "runtime/object.h"
#include "runtime/runtime_error.h"
#include "runtime/string.h"

#include <vector>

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
  // Deliberately leaves out payload, which a std::vector cannot shade anyway: the fault under test.
  void mark_children() override {}

  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    payload.push_back(new HeavyForgottenPayload);
    return 0;
  }

  int OnUpdate() override {
    for (int i = 0; i < kGarbagePerUpdate; ++i)
      new Object;
    if (++updates == kUseAtUpdate) {
      int value = payload[0]->Value();
      RaiseError(String::FromChars(value == 7 ? "the forgotten field was used without being caught"
                                              : "the forgotten field read another object"));
    }
    return 0;
  }

  std::vector<HeavyForgottenPayload*> payload;
  int updates = 0;
};

}  // namespace

int AppMain() {
  (new HeavyForgetfulApp)->CreateAppDevice();
  return 0;
}
