// State and data file forwarding: each function checks that the app device exists and calls the
// host application through the appDevice root.
#include "framework/app_files.h"

#include "framework/app.h"
#include "framework/app_device.h"
#include "framework/app_device_check.h"
#include "framework/framework_roots.h"

String qv_app_LoadState() {
  qv_app_RequireDevice(appDevice);
  return appDevice->LoadState();
}

int qv_app_SaveState(String state) {
  qv_app_RequireDevice(appDevice);
  return appDevice->SaveState(state);
}

String qv_app_LoadString(String path) {
  qv_app_RequireDevice(appDevice);
  return appDevice->LoadString(path);
}
