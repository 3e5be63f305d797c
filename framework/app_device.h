// qv_app_AppDevice: the host application that forwards the host's events to one application
// (framework/app.h). Made by qv_app_App::CreateAppDevice; applications never name it.
#pragma once

#include "framework/app.h"
#include "host/app.h"
#include "runtime/collector.h"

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
