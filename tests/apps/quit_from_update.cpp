// Test application: ends itself through qv_app_Quit in its third update, drawing nothing.
#include "framework/app.h"
#include "framework/app_quit.h"
#include "host/program_entry.h"

namespace {

constexpr int kQuitAtUpdate = 3;

class QuitFromUpdateApp : public qv_app_App {
 public:
  int OnCreate() override { return qv_app_SetUpdateRate(60); }
  int OnUpdate() override {
    updates += 1;
    if (updates == kQuitAtUpdate) qv_app_Quit();
    return 0;
  }

  int updates = 0;
};

}  // namespace

int AppMain() {
  (new QuitFromUpdateApp)->CreateAppDevice();
  return 0;
}
