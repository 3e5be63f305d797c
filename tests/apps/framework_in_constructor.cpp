// Test application: its constructor sets a drawing colour, before CreateAppDevice has made the
// framework; the run must end with the framework's report of that mistake, not a memory fault.
#include "framework/app.h"
#include "framework/graphics_context.h"
#include "host/program_entry.h"

namespace {

class FrameworkInConstructorApp : public qv_app_App {
 public:
  FrameworkInConstructorApp() { qv_graphics_SetColor(255, 0, 0); }
};

}  // namespace

int AppMain() {
  (new FrameworkInConstructorApp)->CreateAppDevice();
  return 0;
}
