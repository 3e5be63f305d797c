// Test application built twice by hurlbane_add_app, with STATE user and with the default: prints
// the state it finds ("loaded: <text>"), saves its own ("saved: <result>") and quits, drawing
// nothing.
#include "framework/app.h"
#include "framework/app_files.h"
#include "framework/app_quit.h"
#include "host/program_entry.h"

#include <cstdio>

namespace {

constexpr char kKeptText[] = "kept by keep_state";

class KeepStateApp : public qv_app_App {
 public:
  int OnCreate() override {
    std::printf("loaded: %s\n", qv_app_LoadState().ToUtf8().c_str());
    std::printf("saved: %d\n", qv_app_SaveState(String::FromChars(kKeptText)));
    std::fflush(stdout);
    return qv_app_SetUpdateRate(60);
  }
  int OnUpdate() override {
    qv_app_Quit();
    return 0;
  }
};

}  // namespace

int AppMain() {
  (new KeepStateApp)->CreateAppDevice();
  return 0;
}
