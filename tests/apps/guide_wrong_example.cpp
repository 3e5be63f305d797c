// Test application: the guide's wrong example of "Collected objects and mark_children" as it
// stands there (a plain pointer field, an image field mark_children leaves out), made a program.
// The collector check build must name Broken and the Ship its plain pointer field refers to; the
// application ends itself with another error after 120 updates, which means it went unseen.
#include "framework/app.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "host/program_entry.h"
#include "runtime/object.h"
#include "runtime/runtime_error.h"
#include "runtime/string.h"

class Ship : public Object {
 public:
  float x = 0, y = 0;
};

class Broken : public qv_app_App {
 public:
  // Wrong: shipImage is left out. The image is freed within seconds, and the next
  // qv_graphics_DrawImage reads freed memory.
  void mark_children() override { gc_shade(player); }

  int OnCreate() override {
    qv_app_SetUpdateRate(60);  // added: the guide's example leaves the rate to the application
    player = new Ship;
    enemy = new Ship;  // wrong: a plain pointer field; the collector never learns of the store
    shipImage = qv_graphics_LoadImage(String::FromChars("ship.png"), 1, 0);
    return 0;
  }

  // Added: a limit, so that a mistake that goes unseen ends the run too.
  int OnUpdate() override {
    if (++updates >= 120) RaiseError(String::FromChars("the wrong example went unseen"));
    return 0;
  }

  int OnRender() override {
    qv_graphics_ClearScreen(0, 0, 0);
    if (shipImage != nullptr) qv_graphics_DrawImage(shipImage, 0, player->x, player->y);
    return 0;
  }

 private:
  gc_ptr<Ship> player;
  Ship* enemy = nullptr;
  gc_ptr<qv_graphics_Image> shipImage;
  int updates = 0;
};

int AppMain() {
  (new Broken)->CreateAppDevice();
  return 0;
}
