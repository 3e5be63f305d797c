// qv_app_App, the application base class with its event hooks, and qv_app_AppDevice, the host
// application that forwards the host's events to one application; plus the forwarding functions.
//
// Use:
//   class MyGame : public qv_app_App {
//     int OnCreate() override { qv_app_SetUpdateRate(60); return 0; }
//     int OnRender() override { qv_graphics_ClearScreen(0, 0, 0); return 0; }
//   };
//   int AppMain() { (new MyGame)->CreateAppDevice(); return 0; }
#pragma once

#include "framework/installed_engine.h"
#include "host/app.h"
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

class qv_app_AppDevice : public gxtkApp {
 public:
  qv_app_AppDevice();
  void mark_children() override;

  int OnCreate() override;
  int OnSuspend() override;
  int OnResume() override;
  int OnUpdate() override;
  int OnRender() override;
  int OnSecondaryRender() override;

  gc_ptr<qv_app_App> app;  // receives the events; null only while the device is being made
};

int qv_app_SetUpdateRate(int hertz);
int qv_app_ElapsedMillis();
int qv_input_IsKeyDown(int key);
