// ScriptedPlatform: a fake HostPlatform for driving the real main loop, input device and app
// framework without a window. Time, window state and input events follow a script set up by the
// test; every platform call is counted.
//
// Use:
//   ScriptedPlatform platform;                // installs itself as hostPlatform; the destructor
//                                             // puts the previous platform back
//   platform.ScheduleWindow(1.0, false, true);   // at t = 1 s the window closes
//   platform.QueueKey(0.5, kKeyLeft, kInputPress);     // delivered by the first poll at
//   platform.QueueKey(0.7, kKeyLeft, kInputRelease);   //   or after that time
//   (new MyApp)->CreateAppDevice();           // with a recording GL table for the graphics device
//   hostApp->Run();                           // returns when the schedule closes the window
//   EXPECT_EQ(platform.swapCount, 61);
//
// Clock. `now` is the time in seconds that Time() answers. It moves only when the script moves
// it: Sleep(s) adds s (a positive s only), WaitEvents jumps to the next scheduled item, every
// Time() call adds `timeStep` after answering (0 by default), and a test or an application hook
// may add to `now` directly (for example an OnUpdate that "takes" 50 ms does platform.now += 0.05).
//
// Window. WindowOpen and WindowActive answer `open` and `active` after applying every scheduled
// change whose time has come. The window also reads closed once `swapCount` reaches
// `closeAfterSwaps` (when not negative). As a guard against a script that never closes the window,
// WindowOpen answers false from its `openCheckLimit`-th call on and sets `hitOpenCheckLimit`:
// a test that relies on its own schedule should EXPECT_FALSE(platform.hitOpenCheckLimit).
// WindowSize answers `width` x `height` (640 x 480 by default; set 0 to model a minimised window).
//
// Events. Queued key, character and mouse-button events are delivered in queue order, each by the
// first PollEvents or WaitEvents whose clock has reached the event's time, through the same input
// callbacks the real window calls, in host numbers (host/key_table.h) and kInput actions:
// hostApp->input->OnHostKeyEvent(key, action), OnCharEvent(codepoint, kInputPress),
// OnHostMouseButtonEvent(button, action) with buttons 1 left, 2 right, 3 middle. As with the
// real window, events reach the input device only once InstallCallbacks has run (Run does it first)
// and only when hostApp exists; undeliverable events are dropped. After the queue, `onPoll` (if
// set) runs inside every PollEvents and WaitEvents: the place for test code that must run between
// events, exactly where window callbacks run.
//
// WaitEvents (the rate-0 loop) first advances `now` to the earliest pending event or window change,
// if one lies in the future, then delivers like PollEvents. With nothing scheduled it returns at
// once, so a rate-0 test needs a close by schedule, closeAfterSwaps or onPoll.
//
// Mouse and joystick. MousePosition answers (mouseX, mouseY) while `hasMouse` and the window is
// open, else false with (0, 0). JoystickAxes and JoystickButtons copy from `joystickAxes` and
// `joystickButtons` and answer their sizes (empty: no joystick); button values are kInputPress (1)
// or kInputRelease (0).
//
// Counters: timeCalls, sleepCount (with sleptSeconds), pollCount, waitCount, swapCount,
// installCount, openChecks. `journal` receives "sleep", "poll", "wait" and "swap" in call order;
// tests may append their own entries (Note) to see the interleaving with application events.
//
// Not modelled: key repeat timing (queue kInputRepeat events yourself), cursor movement between
// polls, several windows, real waiting of any kind.
#pragma once

#include "host/input.h"
#include "host/platform.h"

#include <functional>
#include <string>
#include <vector>

class ScriptedPlatform : public HostPlatform {
 public:
  ScriptedPlatform();
  ~ScriptedPlatform() override;
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  // Script set-up.
  void ScheduleWindow(double at, bool open, bool active);
  void QueueKey(double at, int key, int action);
  void QueueChar(double at, int codepoint);
  void QueueMouseButton(double at, int button, int action);
  void Note(const std::string& entry) { journal.push_back(entry); }

  // HostPlatform
  double Time() override;
  void Sleep(double seconds) override;
  void PollEvents() override;
  void WaitEvents() override;
  bool WindowOpen() override;
  bool WindowActive() override;
  void WindowSize(int* width, int* height) override;
  void SwapBuffers() override;
  void InstallCallbacks() override;
  bool MousePosition(int* x, int* y) override;
  int JoystickAxes(float* axes, int max) override;
  int JoystickButtons(unsigned char* pressed, int max) override;

  // Clock
  double now = 0.0;
  double timeStep = 0.0;

  // Window
  bool open = true;
  bool active = true;
  int width = 640;
  int height = 480;
  int closeAfterSwaps = -1;
  int openCheckLimit = 1000000;
  bool hitOpenCheckLimit = false;

  // Mouse and joystick
  bool hasMouse = true;
  int mouseX = 0;
  int mouseY = 0;
  std::vector<float> joystickAxes;
  std::vector<unsigned char> joystickButtons;

  // Hook run inside every PollEvents and WaitEvents, after the due queued events.
  std::function<void()> onPoll;

  // Counters
  int timeCalls = 0;
  int sleepCount = 0;
  double sleptSeconds = 0.0;
  int pollCount = 0;
  int waitCount = 0;
  int swapCount = 0;
  int installCount = 0;
  int openChecks = 0;
  std::vector<std::string> journal;

 private:
  enum class EventKind { Key, Char, MouseButton };
  struct QueuedEvent {
    double at;
    EventKind kind;
    int code;    // GLFW key, code point or mouse button
    int action;  // kInputPress, kInputRelease or kInputRepeat
  };
  struct WindowChange {
    double at;
    bool open;
    bool active;
  };

  void applyWindowChanges();
  void deliverDueEvents();
  double nextScheduledTime() const;  // earliest pending item, or a negative value when none

  HostPlatform* previous_;
  std::vector<QueuedEvent> events_;          // in queue order; delivered ones are removed
  std::vector<WindowChange> windowChanges_;  // in schedule order; applied ones are removed
};
