// Test application for the collector check build: its mark_children leaves out one gc_ptr field,
// and it neither makes garbage nor ever uses the field, as a high-score table or a pause menu read
// rarely would. The check build must name the mistake by itself, with the holder's class, the
// field and the referred class, within kUpdateLimit updates of the store. (Built in every build;
// only the check build is expected to catch the fault.)
#include "framework/app.h"
#include "host/program_entry.h"
#include "runtime/object.h"
#include "runtime/runtime_error.h"
#include "runtime/string.h"

// At global scope, so that the report names the classes without a namespace.
class IdleForgottenPayload : public Object {
 public:
  int value = 7;
};

class IdleForgetfulApp : public qv_app_App {
 public:
  // Deliberately leaves out payload: the fault under test.
  void mark_children() override {}

  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    payload = new IdleForgottenPayload;
    return 0;
  }

  int OnUpdate() override {
    if (++updates >= kUpdateLimit)
      RaiseError(String::FromChars("the forgotten field was not named within 60 updates"));
    return 0;
  }

  gc_ptr<IdleForgottenPayload> payload;
  int updates = 0;

  GC_FIELDS(IdleForgetfulApp, GC_FIELD(payload))

 private:
  static constexpr int kUpdateRate = 60;
  // A second of updates: the check's bound.
  static constexpr int kUpdateLimit = 60;
};

int AppMain() {
  (new IdleForgetfulApp)->CreateAppDevice();
  return 0;
}
