// The game's measurement program: the game as it ships, but with collisions off, so that a run
// nobody plays never ends and the blocks keep coming for as long as the measurement lasts. Built
// by a measurement build (-DHURLBANE_INSTRUMENT=ON), whose collector steps are timed too; run by
// scripts/measure_game and scripts/soak.
#include "framework/app.h"
#include "game/drovex.h"
#include "host/program_entry.h"

int AppMain() {
  qv_main_Drovex* game = new qv_main_Drovex();
  game->collisions = false;
  game->CreateAppDevice();
  return 0;
}
