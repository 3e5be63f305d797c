// Frame pacing of the main loop: an application that draws nothing at 60 updates per second runs
// for PACING_SECONDS (30 by default) and then prints the interval between rendered frames (median,
// 99th percentile, maximum, in milliseconds), how late each update started after its tick, and the
// processor time the whole process used.
//
// Run on the virtual display:
//   xvfb-run -a -s "-screen 0 1024x768x24" env ALSOFT_DRIVERS=null build/pacing
#include "framework/app.h"
#include "framework/app_device.h"
#include "framework/framework_roots.h"
#include "host/platform.h"
#include "host/program_entry.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUpdateRate = 60;
constexpr double kDefaultSeconds = 30.0;
// Room for every interval of the run at the update rate, plus slack, so recording never allocates.
constexpr int kIntervalSlack = 1024;

double secondsOf(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

double percentile(const std::vector<double>& sorted, double fraction) {
  size_t index = static_cast<size_t>(fraction * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(index, sorted.size() - 1)];
}

class PacingApp : public qv_app_App {
 public:
  PacingApp() {
    const char* seconds = std::getenv("PACING_SECONDS");
    runSeconds = seconds != nullptr ? std::atof(seconds) : kDefaultSeconds;
    if (!(runSeconds > 0)) runSeconds = kDefaultSeconds;
    intervalsMs.reserve(static_cast<size_t>(runSeconds * kUpdateRate) + kIntervalSlack);
    updateLatenessMs.reserve(intervalsMs.capacity());
  }

  int OnCreate() override {
    qv_app_SetUpdateRate(kUpdateRate);
    start = Clock::now();
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    cpuAtStart = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    return 0;
  }

  // The loop has already advanced nextUpdate past the tick this update belongs to.
  int OnUpdate() override {
    double tick = appDevice->nextUpdate - appDevice->updatePeriod;
    updateLatenessMs.push_back((hostPlatform->Time() - tick) * 1000.0);
    return 0;
  }

  int OnRender() override {
    Clock::time_point now = Clock::now();
    if (frames > 0) {
      intervalsMs.push_back(std::chrono::duration<double, std::milli>(now - lastFrame).count());
    }
    lastFrame = now;
    frames += 1;
    if (!finished && std::chrono::duration<double>(now - start).count() >= runSeconds) {
      finished = true;
      Report(now);
      RequestWindowClose();
    }
    return 0;
  }

  static void PrintSpread(const char* what, std::vector<double> sorted) {
    if (sorted.empty()) return;
    std::sort(sorted.begin(), sorted.end());
    std::printf("%s ms: median %.3f  p99 %.3f  max %.3f  min %.3f\n", what, percentile(sorted, 0.5),
                percentile(sorted, 0.99), sorted.back(), sorted.front());
  }

  // The first interval runs from the frame drawn at creation to the first tick; it is kept out.
  void Report(Clock::time_point now) {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    double user = secondsOf(usage.ru_utime), system = secondsOf(usage.ru_stime);
    double wall = std::chrono::duration<double>(now - start).count();
    std::printf("frames %d over %.2f s (target interval %.3f ms)\n", frames, wall,
                1000.0 / kUpdateRate);
    PrintSpread("frame interval", std::vector<double>(
        intervalsMs.begin() + std::min<size_t>(1, intervalsMs.size()), intervalsMs.end()));
    PrintSpread("update start after its tick", updateLatenessMs);
    std::printf("cpu: %.1f%% of one core (user %.2f s, system %.2f s since creation)\n",
                100.0 * (user + system - cpuAtStart) / wall, user, system);
  }

  double runSeconds = kDefaultSeconds;
  Clock::time_point start, lastFrame;
  double cpuAtStart = 0;
  int frames = 0;
  bool finished = false;
  std::vector<double> intervalsMs;
  std::vector<double> updateLatenessMs;
};

}  // namespace

int AppMain() {
  (new PacingApp)->CreateAppDevice();
  return 0;
}
