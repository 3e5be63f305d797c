// The game program's AppMain: creates the application object and its app device.
#include "framework/app.h"
#include "host/program_entry.h"

int AppMain() {
  (new qv_app_App)->CreateAppDevice();
  return 0;
}
