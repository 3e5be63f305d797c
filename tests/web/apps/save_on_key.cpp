// Test application for the browser: saves its state when it starts and at every hit of the space
// key, each time a counted text ("save 1", "save 2", ...), and prints what the save answered and
// what a load then reads: "saved 0 save 1". A test can change the page's database between saves.
#include "framework/app.h"
#include "framework/app_files.h"
#include "framework/graphics_context.h"
#include "framework/input.h"
#include "framework/keys.h"
#include "host/program_entry.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kUpdateRate = 60;

class SaveOnKeyApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    save();
    return 0;
  }

  int OnUpdate() override {
    if (qv_input_KeyHit(kKeySpace) > 0)
      save();
    return 0;
  }

  int OnRender() override {
    qv_graphics_ClearScreen(0, 0, 0);
    return 0;
  }

 private:
  void save() {
    saves += 1;
    std::string text = "save " + std::to_string(saves);
    int result = qv_app_SaveState(String::FromChars(text.c_str()));
    std::printf("saved %d %s\n", result, qv_app_LoadState().ToCString());
  }

  int saves = 0;
};

}  // namespace

int AppMain() {
  (new SaveOnKeyApp)->CreateAppDevice();
  return 0;
}
