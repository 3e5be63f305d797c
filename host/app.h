// gxtkApp: the host application object. Owns the graphics, input and audio devices and the update
// clock, and runs the main loop that turns window activity and time into create, update, render,
// suspend and resume events, with one collector step after each.
//
// Use: derive (the framework's qv_app_AppDevice does), override the On* events, construct once;
// program entry runs the loop through hostRunLoop until the window closes.
//
// Timing: updates come at updateRate per second with at most 7 catch-up updates per rendered frame
// (then the backlog is dropped); one render per pass that ran updates; the loop sleeps when ahead.
// Rate 0 renders once per window event (and at least every tenth of a second while music
// streams). The window system is reached only through hostPlatform.
#pragma once

#include "runtime/object.h"
#include "runtime/string.h"

class gxtkGraphics;
class gxtkInput;
class gxtkAudio;

constexpr int kMaxCatchUpUpdates = 7;  // bounds a slow frame's debt so the loop cannot spiral

// Printed on standard output when the window has no client area at the create event; the process
// then ends abnormally (abort) before OnCreate, as nothing could ever be drawn.
inline constexpr char kNoClientAreaMessage[] =
    "Window has no client area at the create event: open it at least 1 x 1 pixels and not "
    "minimised";

class gxtkApp : public gxtkObject {
 public:
  gxtkApp();

  virtual gxtkGraphics* GraphicsDevice();
  virtual gxtkInput* InputDevice();
  virtual gxtkAudio* AudioDevice();
  virtual String InfoText();
  virtual String LoadState();
  virtual int SaveState(String state);
  virtual String LoadString(String path);
  virtual int SetUpdateRate(int hertz);
  // Milliseconds on the platform clock, modulo 2^32 (runtime/clock_millis.h): compare readings by
  // their difference.
  virtual int ElapsedMillis();
  virtual int ReservedQuery();
  virtual int OnCreate();
  virtual int OnSuspend();
  virtual int OnResume();
  virtual int OnUpdate();
  virtual int OnRender();
  virtual int OnSecondaryRender();

  void Run();
  void PerformCreate();
  void PerformUpdate();
  void PerformRender();
  void Suspend();
  void Resume();
  // Writes the window's client size into the graphics device; true when both are at least 1.
  bool SyncWindowSize();

  // The devices are reachable for the collector through the framework roots, not through these
  // fields: mark_children visits nothing (the app device is a root itself).
  gxtkGraphics* graphics;
  gxtkInput* input;
  gxtkAudio* audio;
  int updateRate;
  double nextUpdate;    // seconds on the platform clock; read only while updateRate != 0
  double updatePeriod;  // 1 / updateRate
  bool suspended;
};
