// The game program's AppMain: creates the game and its app device. The game stays reachable
// through appDevice, which holds it.
#include "framework/app.h"
#include "game/drovex.h"
#include "host/program_entry.h"

int AppMain() {
  (new qv_main_Drovex())->CreateAppDevice();
  return 0;
}
