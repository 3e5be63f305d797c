// The shards program: its window, and the application object and its app device, made at start-up.
#include "shards.h"

#include "framework/app_window.h"

namespace {

const qv_app_Window window("SHARDS", kShardsWidth, kShardsHeight);

}  // namespace

int AppMain() {
  (new qv_shards_Shards)->CreateAppDevice();
  return 0;
}
