// The consumer's window stated in its own code, for a build that has no hurlbane_add_app (the
// pkg-config route): the framework's statement, no host header.
#include "framework/app_window.h"

namespace {

const qv_app_Window window("Consumer by pkg-config", 300, 220);

}  // namespace
