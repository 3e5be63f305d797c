// gxtkApp: the host application object, its update clock and the main loop that raises create,
// update, render, suspend and resume events with one collector step after each.
#include "host/app.h"

#include "host/audio.h"
#include "host/graphics_device.h"
#include "host/host_platform.h"
#include "host/input.h"
#include "host/program_entry.h"
#include "runtime/clock_millis.h"
#include "runtime/collector.h"

#include <cstdlib>

#ifdef HURLBANE_STEP_TIMING
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#endif

gxtkApp* hostApp = nullptr;
int (*hostRunLoop)() = nullptr;

namespace {

constexpr double kMillisPerSecond = 1000;

int runHostApp() {
  hostApp->Run();
  return 0;
}

#ifdef HURLBANE_STEP_TIMING
// Measurement builds only: every collector step is timed into a fixed histogram, and once per
// second a line goes to the file named by HURLBANE_STATS_FILE. Nothing here allocates per step;
// the file is opened once, at the first report.
// 0.1 us buckets up to 2 ms: finer than a typical step, and 0.5 ms is the longest acceptable one;
// longer steps share the last bucket (their length still reaches maxMicros).
constexpr double kStepBucketMicros = 0.1;
constexpr int kStepBucketCount = 20000;
constexpr double kStatsReportSeconds = 1.0;  // one line per second of program time

struct StepTiming {
  uint64_t buckets[kStepBucketCount];
  uint64_t total;       // steps timed since start
  uint64_t thisPeriod;  // steps since the last report
  double maxMicros;     // longest step ever
  std::chrono::steady_clock::time_point start;
  double nextReport;    // seconds since start
  bool started;
  bool fileTried;       // HURLBANE_STATS_FILE was looked up (and opened, if set)
  FILE* file;           // null when the variable is unset or the file cannot be opened
};

StepTiming stepTiming;

double secondsSinceStart(std::chrono::steady_clock::time_point now) {
  return std::chrono::duration<double>(now - stepTiming.start).count();
}

// Upper edge of the bucket that holds the 99.9th percentile of all steps so far.
double stepP999Micros() {
  if (stepTiming.total == 0) return 0;
  uint64_t rank = stepTiming.total - stepTiming.total / 1000;  // steps at or below the percentile
  uint64_t seen = 0;
  for (int i = 0; i < kStepBucketCount; ++i) {
    seen += stepTiming.buckets[i];
    if (seen >= rank) return i == kStepBucketCount - 1 ? stepTiming.maxMicros
                                                        : (i + 1) * kStepBucketMicros;
  }
  return stepTiming.maxMicros;
}

// Resident set size from /proc/self/statm (second field, in pages); 0 when it cannot be read.
long residentKilobytes() {
  char text[128];
  int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0) return 0;
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = 0;
  long sizePages = 0, residentPages = 0;
  if (std::sscanf(text, "%ld %ld", &sizePages, &residentPages) != 2) return 0;
  return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}

void reportStepTiming(double t) {
  if (!stepTiming.fileTried) {
    stepTiming.fileTried = true;
    const char* name = std::getenv("HURLBANE_STATS_FILE");
    if (name && *name) stepTiming.file = std::fopen(name, "a");
  }
  if (stepTiming.file) {
    std::fprintf(stepTiming.file,
                 "t=%.3f live=%d bytes=%lld rss_kb=%ld steps=%llu step_max_us=%.1f "
                 "step_p999_us=%.1f\n",
                 t, gc_object_count, static_cast<long long>(gc_allocated_bytes),
                 residentKilobytes(), static_cast<unsigned long long>(stepTiming.thisPeriod),
                 stepTiming.maxMicros, stepP999Micros());
    std::fflush(stepTiming.file);
  }
  stepTiming.thisPeriod = 0;
}

void collectStep() {
  auto before = std::chrono::steady_clock::now();
  if (!stepTiming.started) {
    stepTiming.started = true;
    stepTiming.start = before;
    stepTiming.nextReport = kStatsReportSeconds;
  }
  gc_collect_step();
  auto after = std::chrono::steady_clock::now();
  double micros = std::chrono::duration<double, std::micro>(after - before).count();
  int bucket = static_cast<int>(micros / kStepBucketMicros);
  if (bucket >= kStepBucketCount) bucket = kStepBucketCount - 1;
  ++stepTiming.buckets[bucket];
  ++stepTiming.total;
  ++stepTiming.thisPeriod;
  if (micros > stepTiming.maxMicros) stepTiming.maxMicros = micros;
  double t = secondsSinceStart(after);
  if (t >= stepTiming.nextReport) {
    reportStepTiming(t);
    while (stepTiming.nextReport <= t) stepTiming.nextReport += kStatsReportSeconds;
  }
}
#else
inline void collectStep() { gc_collect_step(); }
#endif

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

// A window without a client area cannot be drawn into at all: there is no way to go on.
void gxtkApp::PerformCreate() {
  if (!SyncWindowSize()) std::abort();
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
// renders and blocks until the next window event.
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
      hostPlatform->WaitEvents();
      continue;
    }
    double now = hostPlatform->Time();
    if (now < nextUpdate) {
      hostPlatform->Sleep(nextUpdate - now);
      continue;
    }
    hostPlatform->PollEvents();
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
