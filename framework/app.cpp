// qv_app_App and qv_app_AppDevice: the application's event hooks, the device that forwards the
// host's events to them, the creation of the framework roots, and the forwarding functions.
#include "framework/app.h"
#include "framework/app_device.h"

#include "framework/app_device_check.h"
#include "framework/framework_roots.h"
#include "framework/graphics_context.h"
#include "framework/text.h"
#include "host/audio.h"
#include "host/graphics_device.h"
#include "host/input.h"

int qv_app_App::OnCreate() { return 0; }
int qv_app_App::OnUpdate() { return 0; }
int qv_app_App::OnSuspend() { return 0; }
int qv_app_App::OnResume() { return 0; }
int qv_app_App::OnRender() { return 0; }
int qv_app_App::OnSecondaryRender() { return 0; }

// The roots are filled only here, so the application's own constructor sees them all null.
qv_app_App* qv_app_App::CreateAppDevice() {
  qv_app_AppDevice* device = new qv_app_AppDevice;
  device->app = this;
  qv_graphics_GraphicsContext* context = new qv_graphics_GraphicsContext;
  context->device = device->GraphicsDevice();
  graphicsContext = context;
  inputDevice = device->InputDevice();
  audioDevice = device->AudioDevice();
  appDevice = device;
  return this;
}

// -----------------------------------------------------------------------------------------------

qv_app_AppDevice::qv_app_AppDevice() : app(nullptr) {}

void qv_app_AppDevice::mark_children() { gc_shade(app); }

int qv_app_AppDevice::OnCreate() {
  qv_graphics_UseDefaultFont();
  return app->OnCreate();
}

int qv_app_AppDevice::OnSuspend() { return app->OnSuspend(); }
int qv_app_AppDevice::OnResume() { return app->OnResume(); }
int qv_app_AppDevice::OnUpdate() { return app->OnUpdate(); }

// Drawing works only between BeginRender and EndRender. A runtime error in the hook leaves
// renderDevice set; the program is shutting down by then.
int qv_app_AppDevice::OnRender() {
  qv_graphics_BeginRender();
  int result = app->OnRender();
  qv_graphics_EndRender();
  return result;
}

int qv_app_AppDevice::OnSecondaryRender() {
  qv_graphics_BeginRender();
  int result = app->OnSecondaryRender();
  qv_graphics_EndRender();
  return result;
}

// -----------------------------------------------------------------------------------------------
// Forwarding functions: valid once CreateAppDevice has filled the roots.

int qv_app_SetUpdateRate(int hertz) {
  qv_app_RequireDevice(appDevice);
  return appDevice->SetUpdateRate(hertz);
}
int qv_app_ElapsedMillis() {
  qv_app_RequireDevice(appDevice);
  return appDevice->ElapsedMillis();
}
int qv_input_IsKeyDown(int key) {
  qv_app_RequireDevice(inputDevice);
  return inputDevice->IsKeyDown(key);
}
