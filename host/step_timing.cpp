// The collector step of a measurement build (HURLBANE_INSTRUMENT), in place of
// host/collector_step.cpp: every collector step is timed into a fixed histogram, and once per
// second a line goes to the file named by HURLBANE_STATS_FILE. Nothing here allocates per step;
// the file is opened once, at the first report.
#include "host/collector_step.h"

#include "runtime/collector.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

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
  double nextReport;  // seconds since start
  bool started;
  bool fileTried;  // HURLBANE_STATS_FILE was looked up (and opened, if set)
  FILE* file;      // null when the variable is unset or the file cannot be opened
};

StepTiming stepTiming;

double secondsSinceStart(std::chrono::steady_clock::time_point now) {
  return std::chrono::duration<double>(now - stepTiming.start).count();
}

// Upper edge of the bucket that holds the 99.9th percentile of all steps so far.
double stepP999Micros() {
  if (stepTiming.total == 0)
    return 0;
  uint64_t rank = stepTiming.total - stepTiming.total / 1000;  // steps at or below the percentile
  uint64_t seen = 0;
  for (int i = 0; i < kStepBucketCount; ++i) {
    seen += stepTiming.buckets[i];
    if (seen >= rank)
      return i == kStepBucketCount - 1 ? stepTiming.maxMicros : (i + 1) * kStepBucketMicros;
  }
  return stepTiming.maxMicros;
}

// Resident set size from /proc/self/statm (second field, in pages); 0 when it cannot be read.
long residentKilobytes() {
  char text[128];
  int fd = open("/proc/self/statm", O_RDONLY);
  if (fd < 0)
    return 0;
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0)
    return 0;
  text[got] = 0;
  long sizePages = 0, residentPages = 0;
  if (std::sscanf(text, "%ld %ld", &sizePages, &residentPages) != 2)
    return 0;
  return residentPages * (sysconf(_SC_PAGESIZE) / 1024);
}

void reportStepTiming(double t) {
  if (!stepTiming.fileTried) {
    stepTiming.fileTried = true;
    const char* name = std::getenv("HURLBANE_STATS_FILE");
    if (name && *name)
      stepTiming.file = std::fopen(name, "a");
  }
  if (stepTiming.file) {
    std::fprintf(stepTiming.file,
                 "t=%.3f live=%d bytes=%lld rss_kb=%ld steps=%llu step_max_us=%.1f "
                 "step_p999_us=%.1f\n",
                 t, gc_object_count, static_cast<long long>(gc_allocated_bytes), residentKilobytes(),
                 static_cast<unsigned long long>(stepTiming.thisPeriod), stepTiming.maxMicros,
                 stepP999Micros());
    std::fflush(stepTiming.file);
  }
  stepTiming.thisPeriod = 0;
}

}  // namespace

void RunCollectorStep() {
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
  if (bucket >= kStepBucketCount)
    bucket = kStepBucketCount - 1;
  ++stepTiming.buckets[bucket];
  ++stepTiming.total;
  ++stepTiming.thisPeriod;
  if (micros > stepTiming.maxMicros)
    stepTiming.maxMicros = micros;
  double t = secondsSinceStart(after);
  if (t >= stepTiming.nextReport) {
    reportStepTiming(t);
    while (stepTiming.nextReport <= t)
      stepTiming.nextReport += kStatsReportSeconds;
  }
}
