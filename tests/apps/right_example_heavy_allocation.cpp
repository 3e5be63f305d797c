// Test application for the collector check build: the guide's right example (every reference in a
// gc_ptr field or a reference array, all shaded), busy: every update it makes thousands of garbage
// objects, replaces shots, the player and list entries, and loads an image and a sound that may be
// missing. It must run its kUpdateLimit updates and quit with nothing reported, the check's search
// running before every sweep.
#include "framework/app.h"
#include "framework/app_quit.h"
#include "framework/audio.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/list.h"
#include "host/program_entry.h"
#include "runtime/array.h"
#include "runtime/object.h"
#include "runtime/string.h"

class Ship : public Object {
 public:
  float x = 0, y = 0;
  gc_ptr<Ship> wingman;  // a chain of references, each shaded by the ship that holds it

  void mark_children() override { gc_shade(wingman); }
};

class Shooter : public qv_app_App {
 public:
  void mark_children() override {
    gc_shade(player);
    gc_shade(shots);
    gc_shade(shipImage);
    gc_shade(laser);
    gc_shade(convoy);
  }

  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    player = new Ship;
    shots = Array<Ship*>(16);
    for (int i = 0; i < shots.Length(); ++i)
      shots.Set(i, new Ship);
    shipImage = qv_graphics_LoadImage(String::FromChars("ship.png"), 1, 0);
    laser = qv_audio_LoadSound(String::FromChars("laser.wav"));
    convoy = new qv_list_List;
    return 0;
  }

  int OnUpdate() override {
    for (int i = 0; i < kGarbagePerUpdate; ++i)
      new Object;
    // Replaced references: the old objects become garbage while their holders survive.
    Ship* shot = new Ship;
    shot->wingman = new Ship;
    shots.Set(updates % shots.Length(), shot);
    if (updates % 7 == 0)
      player = new Ship;
    convoy->Append(new Ship);
    if (updates % 3 == 0) {
      qv_list_Enumerator* walk = convoy->Enumerate();
      if (walk->HasMore())
        convoy->RemoveValue(walk->NextValue());
    }
    if (updates % 60 == 0)
      shipImage = qv_graphics_LoadImage(String::FromChars("ship.png"), 1, 0);
    if (++updates >= kUpdateLimit)
      qv_app_Quit();
    return 0;
  }

  int OnRender() override {
    qv_graphics_ClearScreen(0, 0, 0);
    if (shipImage != nullptr)
      qv_graphics_DrawImage(shipImage, 0, player->x, player->y);
    qv_graphics_DrawRect(player->x, player->y, 8, 8);
    return 0;
  }

 private:
  // Well past the check's cycle bound many times over, and many thousand freed objects.
  static constexpr int kUpdateLimit = 600;
  static constexpr int kGarbagePerUpdate = 2000;

  gc_ptr<Ship> player;
  Array<Ship*> shots;
  gc_ptr<qv_graphics_Image> shipImage;
  gc_ptr<qv_audio_Sound> laser;
  gc_ptr<qv_list_List> convoy;
  int updates = 0;
};

int AppMain() {
  (new Shooter)->CreateAppDevice();
  return 0;
}
