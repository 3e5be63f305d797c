// The installed window-system platform: one process-wide pointer, set by program entry or a test.
#include "host/host_platform.h"

HostPlatform* hostPlatform = nullptr;
