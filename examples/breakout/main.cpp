// The breakout program: the application object and its app device, made at start-up.
#include "breakout.h"

int AppMain() {
  (new qv_breakout_Breakout)->CreateAppDevice();
  return 0;
}
