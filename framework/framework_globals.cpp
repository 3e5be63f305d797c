// The framework roots: definitions, their registration with the collector, their reset at program
// start, and their root marker.
#include "framework/framework_roots.h"

#include "framework/app.h"
#include "framework/app_device.h"
#include "framework/graphics_context.h"
#include "host/audio.h"
#include "host/graphics_device.h"
#include "host/input.h"
#include "host/program_entry.h"
#include "runtime/random.h"

gc_ptr<qv_graphics_GraphicsContext> graphicsContext;
gc_ptr<gxtkInput> inputDevice;
gc_ptr<gxtkAudio> audioDevice;
gc_ptr<qv_app_AppDevice> appDevice;
gc_ptr<gxtkGraphics> renderDevice;

namespace {

// Registered during static initialisation, with the definitions: every program that links the
// roots has them marked by every sweep, whether or not it ever calls InitFrameworkGlobals (tests
// that set a root themselves, say). The collector's list is plain zero-initialised storage, ready
// before any dynamic initialisation runs.
[[maybe_unused]] const bool rootsRegistered = gc_add_root_marker(MarkFrameworkGlobals);
// Program entry resets the framework at every start, before the application is made.
[[maybe_unused]] const bool resetAdded = AddProgramStartRoutine(InitFrameworkGlobals);

}  // namespace

constexpr uint32_t kRandomStartSeed = 1234;

int InitFrameworkGlobals() {
  graphicsContext = nullptr;
  inputDevice = nullptr;
  audioDevice = nullptr;
  appDevice = nullptr;
  renderDevice = nullptr;
  randomSeed = kRandomStartSeed;
  return 0;
}

void MarkFrameworkGlobals() {
  gc_shade(graphicsContext);
  gc_shade(inputDevice);
  gc_shade(audioDevice);
  gc_shade(appDevice);
  gc_shade(renderDevice);
}
