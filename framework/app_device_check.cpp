// The runtime error raised by a framework function called before the app device exists.
#include "framework/app_device_check.h"

#include "runtime/runtime_error.h"
#include "runtime/string.h"

void qv_app_RaiseBeforeAppDevice() {
  RaiseError(String::FromChars(kFrameworkBeforeAppDeviceMessage));
}
