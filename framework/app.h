// qv_app_App, the application base class with its event hooks; the application's entry, AppMain;
// and the forwarding functions. The device that forwards the host's events to the application is
// the framework's own (framework/app_device.h).
//
// Use:
//   class MyGame : public qv_app_App {
//     int OnCreate() override { qv_app_SetUpdateRate(60); return 0; }
//     int OnRender() override { qv_graphics_ClearScreen(0, 0, 0); return 0; }
//   };
//   int AppMain() { (new MyGame)->CreateAppDevice(); return 0; }
#pragma once

#include "framework/installed_engine.h"
#include "runtime/object.h"

class qv_app_App : public Object {
 public:
  virtual int OnCreate();
  virtual int OnUpdate();
  virtual int OnSuspend();
  virtual int OnResume();
  virtual int OnRender();
  virtual int OnSecondaryRender();

  // Makes the app device (and with it the host application, its devices and the drawing context)
  // and fills the framework roots. Run once, on a freshly constructed application. Returns this.
  qv_app_App* CreateAppDevice();
};

// The application's entry, defined once by each program: creates the application and its app
// device. Runs after the window has opened and the framework globals were reset; returns 0.
int AppMain();

int qv_app_SetUpdateRate(int hertz);
int qv_app_ElapsedMillis();
int qv_input_IsKeyDown(int key);
