// Ending the application: the window is marked closed, which the main loop reads before its next
// pass.
#include "framework/app_quit.h"

#include "framework/app.h"
#include "framework/app_device.h"
#include "framework/app_device_check.h"
#include "framework/framework_roots.h"
#include "host/platform.h"

int qv_app_Quit() {
  qv_app_RequireDevice(appDevice);
  RequestWindowClose();
  return 0;
}
