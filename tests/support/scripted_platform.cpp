// ScriptedPlatform: the scripted clock, window schedule, event queue and call counters.
#include "tests/support/scripted_platform.h"

#include "host/app.h"
#include "host/input.h"
#include "host/program_entry.h"

#include <algorithm>

namespace {
constexpr int kCharAction = kInputPress;  // the action every character event carries
}  // namespace

ScriptedPlatform::ScriptedPlatform() : previous_(hostPlatform) { hostPlatform = this; }

ScriptedPlatform::~ScriptedPlatform() {
  // Puts the earlier platform back only while this one is still installed, so a platform installed
  // later is not displaced.
  if (hostPlatform == this) hostPlatform = previous_;
}

// -----------------------------------------------------------------------------------------------
// Script set-up

void ScriptedPlatform::ScheduleWindow(double at, bool isOpen, bool isActive) {
  WindowChange change{at, isOpen, isActive};
  // Finds the first change strictly later than at, so the list stays sorted and changes at equal
  // times keep their scheduling order: a new 1.0 among 0.5, 1.0, 2.0 goes just before 2.0.
  // Playback relies on this order.
  auto later = std::upper_bound(
      windowChanges_.begin(), windowChanges_.end(), at,
      [](double time, const WindowChange& c) { return time < c.at; });
  windowChanges_.insert(later, change);
}

void ScriptedPlatform::QueueKey(double at, int key, int action) {
  events_.push_back({at, EventKind::Key, key, action});
}

void ScriptedPlatform::QueueChar(double at, int codepoint) {
  events_.push_back({at, EventKind::Char, codepoint, kCharAction});
}

void ScriptedPlatform::QueueMouseButton(double at, int button, int action) {
  events_.push_back({at, EventKind::MouseButton, button, action});
}

// -----------------------------------------------------------------------------------------------
// Script playback

void ScriptedPlatform::applyWindowChanges() {
  auto due = windowChanges_.begin();
  // The due changes are a prefix of the sorted list. When several are due at once, the values of
  // the last one stand.
  while (due != windowChanges_.end() && due->at <= now) {
    open = due->open;
    active = due->active;
    ++due;
  }
  windowChanges_.erase(windowChanges_.begin(), due);
}

void ScriptedPlatform::deliverDueEvents() {
  // Taken out of the queue first, so that a callback that queues more events cannot invalidate
  // the iteration.
  std::vector<QueuedEvent> due;
  // Gathers the due events at the back without disturbing queue order: at now = 1.0, times 0.5,
  // 2.0, 0.7 become 2.0, then 0.5, 0.7.
  auto stays = std::stable_partition(events_.begin(), events_.end(),
                                     [this](const QueuedEvent& e) { return e.at > now; });
  due.assign(stays, events_.end());
  events_.erase(stays, events_.end());

  gxtkInput* input = (installCount > 0 && hostApp != nullptr) ? hostApp->input : nullptr;
  if (input == nullptr) return;
  for (const QueuedEvent& e : due) {
    switch (e.kind) {
      case EventKind::Key: input->OnHostKeyEvent(e.code, e.action); break;
      case EventKind::Char: input->OnCharEvent(e.code, e.action); break;
      case EventKind::MouseButton: input->OnHostMouseButtonEvent(e.code, e.action); break;
    }
  }
}

double ScriptedPlatform::nextScheduledTime() const {
  // A negative value stands for nothing found yet. Events lie in queue order and need a full scan;
  // window changes are sorted, so their front is enough.
  double next = -1.0;
  for (const QueuedEvent& e : events_) {
    if (next < 0 || e.at < next) next = e.at;
  }
  if (!windowChanges_.empty() && (next < 0 || windowChanges_.front().at < next)) {
    next = windowChanges_.front().at;
  }
  return next;
}

// -----------------------------------------------------------------------------------------------
// HostPlatform

double ScriptedPlatform::Time() {
  ++timeCalls;
  double answer = now;
  now += timeStep;
  return answer;
}

void ScriptedPlatform::Sleep(double seconds) {
  ++sleepCount;
  journal.push_back("sleep");
  if (seconds > 0) {
    now += seconds;
    sleptSeconds += seconds;
  }
}

void ScriptedPlatform::PollEvents() {
  ++pollCount;
  journal.push_back("poll");
  deliverDueEvents();
  if (onPoll) onPoll();
}

void ScriptedPlatform::WaitEvents() {
  ++waitCount;
  journal.push_back("wait");
  double next = nextScheduledTime();
  // The clock never moves back here: an overdue item, or the negative answer for an empty script,
  // leaves it alone. A window change reached this way is applied by the next WindowOpen or
  // WindowActive.
  if (next > now) now = next;
  deliverDueEvents();
  if (onPoll) onPoll();
}

bool ScriptedPlatform::WindowOpen() {
  ++openChecks;
  // Returns before the schedule is applied and leaves open unchanged. With a limit of 3, the third
  // call is the first one refused.
  if (openChecks >= openCheckLimit) {
    hitOpenCheckLimit = true;
    return false;
  }
  applyWindowChanges();
  // Comes after the schedule, so it overrides a change that would open the window in this same
  // call.
  if (closeAfterSwaps >= 0 && swapCount >= closeAfterSwaps) open = false;
  return open;
}

bool ScriptedPlatform::WindowActive() {
  applyWindowChanges();
  return active;
}

void ScriptedPlatform::WindowSize(int* w, int* h) {
  *w = width;
  *h = height;
}

void ScriptedPlatform::SwapBuffers() {
  ++swapCount;
  journal.push_back("swap");
}

void ScriptedPlatform::InstallCallbacks() { ++installCount; }

bool ScriptedPlatform::MousePosition(int* x, int* y) {
  *x = 0;
  *y = 0;
  // Applies no scheduled changes itself, so open is the value left by the last WindowOpen,
  // WindowActive or direct write.
  if (!hasMouse || !open) return false;
  *x = mouseX;
  *y = mouseY;
  return true;
}

int ScriptedPlatform::JoystickAxes(float* axes, int max) {
  int count = static_cast<int>(joystickAxes.size());
  // With four axes and max 2, two values are written but 4 is returned: the answer is how many
  // exist, not how many were stored.
  std::copy(joystickAxes.begin(), joystickAxes.begin() + std::min(count, max), axes);
  return count;
}

int ScriptedPlatform::JoystickButtons(unsigned char* pressed, int max) {
  int count = static_cast<int>(joystickButtons.size());
  std::copy(joystickButtons.begin(), joystickButtons.begin() + std::min(count, max), pressed);
  return count;
}
