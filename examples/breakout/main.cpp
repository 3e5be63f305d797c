// The breakout program: its window, and the application object and its app device, made at
// start-up.
#include "breakout.h"

#include "framework/app_window.h"

namespace {

const qv_app_Window window("BREAKOUT", kBreakoutWidth, kBreakoutHeight);

}  // namespace

int AppMain() {
  (new qv_breakout_Breakout)->CreateAppDevice();
  return 0;
}
