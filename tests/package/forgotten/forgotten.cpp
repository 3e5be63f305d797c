// An application whose mark_children leaves out its one reference field, under heavy allocation:
// 2,000 garbage objects every update keep the collector cycling. Built Debug against the installed
// package, the checked engine must stop it before the payload is freed, with the report naming
// the application's class, the field it states with GC_FIELDS and ForgottenPayload (exit status
// 70). Running out its update limit means the fault went unseen.
#include "framework/app.h"
#include "framework/app_window.h"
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

const qv_app_Window window("FORGOTTEN", 160, 120);

constexpr int kUpdateRate = 60;
// Enough updates for many collection cycles at this allocation rate.
constexpr int kUpdateLimit = 600;
constexpr int kGarbagePerUpdate = 2000;

class ForgetfulApp : public qv_app_App {
 public:
  // Deliberately leaves out payload: the fault under test.
  void mark_children() override {}

  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    payload = new ForgottenPayload;
    return 0;
  }

  int OnUpdate() override {
    for (int i = 0; i < kGarbagePerUpdate; ++i) new Object;
    if (payload->Value() != 7 || ++updates > kUpdateLimit) {
      RaiseError(String::FromChars("the forgotten field was used without being caught"));
    }
    return 0;
  }

 private:
  gc_ptr<ForgottenPayload> payload;
  int updates = 0;

 public:
  GC_FIELDS(ForgetfulApp, GC_FIELD(payload))
};

}  // namespace

int AppMain() {
  (new ForgetfulApp)->CreateAppDevice();
  return 0;
}
