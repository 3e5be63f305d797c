// The framework roots: definitions, their reset at program start, and the collector's root scan.
#include "runtime/framework_roots.h"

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
