// gxtkApp: the host application object, its update clock and the main loop that raises create,
// update, render, suspend and resume events with one collector step after each.
#include "host/app.h"

#include "host/audio.h"
#include "host/collector_step.h"
#include "host/graphics_device.h"
#include "host/input.h"
#include "host/platform.h"
#include "host/program_entry.h"
#include "runtime/clock_millis.h"
#include "runtime/collector.h"

#include <cstdio>
#include <cstdlib>

gxtkApp* hostApp = nullptr;
int (*hostRunLoop)() = nullptr;

namespace {

constexpr double kMillisPerSecond = 1000;
// Without an update rate the loop waits for window events; while music streams it wakes at least
// this often (seconds) to refill the music's queue, far within the second of music queued.
constexpr double kMusicRefillWait = 0.1;

int runHostApp() {
  hostApp->Run();
  return 0;
}

// The one collector step after each event.
void collectStep() {
  RunCollectorStep();
}

}  // namespace

gxtkApp::gxtkApp()
    : graphics(nullptr),
      input(nullptr),
      audio(nullptr),
      updateRate(0),
      nextUpdate(0),
      updatePeriod(0),
      suspended(false) {
  hostApp = this;
  graphics = new gxtkGraphics;
  input = new gxtkInput;
  audio = new gxtkAudio;
  hostRunLoop = runHostApp;
}

gxtkGraphics* gxtkApp::GraphicsDevice() { return graphics; }
gxtkInput* gxtkApp::InputDevice() { return input; }
gxtkAudio* gxtkApp::AudioDevice() { return audio; }
String gxtkApp::InfoText() { return String::FromChars("<TODO>"); }

// The platform's store keeps the text (host/platform.h).
String gxtkApp::LoadState() {
  return LoadStateText();
}
int gxtkApp::SaveState(String state) {
  return SaveStateText(state);
}

int gxtkApp::SetUpdateRate(int hertz) {
  updateRate = hertz;
  if (hertz != 0) {
    updatePeriod = 1.0 / hertz;
    nextUpdate = hostPlatform->Time() + updatePeriod;
  }
  return 0;
}

// Wraps modulo 2^32 after 24.8 days of running instead of converting out of the int range;
// differences between two readings stay right across the wrap.
int gxtkApp::ElapsedMillis() { return WrapMillis(hostPlatform->Time() * kMillisPerSecond); }
int gxtkApp::ReservedQuery() { return 0; }
int gxtkApp::OnCreate() { return 0; }
int gxtkApp::OnSuspend() { return 0; }
int gxtkApp::OnResume() { return 0; }
int gxtkApp::OnUpdate() { return 0; }
int gxtkApp::OnRender() { return 0; }
int gxtkApp::OnSecondaryRender() { return 0; }

// -----------------------------------------------------------------------------------------------
// Event steps: each raises at most one event and then runs one collector step.

bool gxtkApp::SyncWindowSize() {
  int width = 0, height = 0;
  hostPlatform->WindowSize(&width, &height);
  graphics->width = width;
  graphics->height = height;
  return width >= 1 && height >= 1;
}

// A window without a client area cannot be drawn into at all: there is no way to go on. The end
// is abnormal, and says why first; abort flushes no stream, so the message is flushed by hand.
void gxtkApp::PerformCreate() {
  if (!SyncWindowSize()) {
    std::puts(kNoClientAreaMessage);
    std::fflush(stdout);
    std::abort();
  }
  OnCreate();
  collectStep();
}

void gxtkApp::PerformUpdate() {
  if (suspended || updateRate == 0 || !SyncWindowSize()) return;
  input->BeginUpdate();
  OnUpdate();
  input->EndUpdate();
  collectStep();
}

void gxtkApp::PerformRender() {
  if (suspended || !SyncWindowSize()) return;
  graphics->BeginRender();
  OnRender();
  graphics->EndRender();
  hostPlatform->SwapBuffers();
  collectStep();
}

void gxtkApp::Suspend() {
  if (suspended) return;
  suspended = true;
  OnSuspend();
  audio->PauseAll();
  collectStep();
}

// The update clock restarts at now plus one period, so the time spent away brings no burst of
// catch-up updates.
void gxtkApp::Resume() {
  if (!suspended) return;
  if (updateRate != 0) SetUpdateRate(updateRate);
  audio->ResumeAll();
  OnResume();
  suspended = false;
  collectStep();
}

// -----------------------------------------------------------------------------------------------
// The main loop

// One pass per iteration. A pass that changes activation does only that. With a rate, a pass
// either sleeps to the next tick or polls events, runs the due updates (at most
// kMaxCatchUpUpdates, after which the backlog is dropped) and renders once. With rate 0 a pass
// renders and blocks until the next window event (or, while music streams, for at most
// kMusicRefillWait). Every pass that polls events refills streamed music.
void gxtkApp::Run() {
  hostPlatform->InstallCallbacks();
  PerformCreate();
  PerformRender();

  while (hostPlatform->WindowOpen()) {
    bool active = hostPlatform->WindowActive();
    if (active && suspended) {
      Resume();
      continue;
    }
    if (!active && !suspended) {
      Suspend();
      continue;
    }
    if (updateRate == 0) {
      PerformRender();
      // Streamed music cannot wait for the next window event: its queue would run dry.
      if (audio->MusicStreaming()) {
        hostPlatform->Sleep(kMusicRefillWait);
        hostPlatform->PollEvents();
      } else {
        hostPlatform->WaitEvents();
      }
      audio->Update();
      continue;
    }
    double now = hostPlatform->Time();
    if (now < nextUpdate) {
      hostPlatform->Sleep(nextUpdate - now);
      continue;
    }
    hostPlatform->PollEvents();
    audio->Update();
    for (int caughtUp = 0;;) {
      nextUpdate += updatePeriod;
      PerformUpdate();
      if (updateRate == 0 || hostPlatform->Time() < nextUpdate) break;
      if (++caughtUp == kMaxCatchUpUpdates) {
        nextUpdate = hostPlatform->Time();
        break;
      }
    }
    PerformRender();
  }
}
