// Collector: small-object allocation against the system allocator, whole collection cycles over
// large live heaps (cost per live object), and the pause of one incremental step.
#include "runtime/collector.h"

#include "runtime/object.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <new>

namespace {

// --- Small-object allocation. Sizes from the smallest collected object (a vtable pointer, chain
// and sizeMark: 24 bytes on 64-bit machines) to the largest small block.

void sizeArguments(benchmark::internal::Benchmark* b) {
  for (int size = 24; size <= 56; size += 8) b->Arg(size);
}

// One allocation and its release as the sweep does it: unlink from the chain, then release.
void BM_GcAllocateRelease(benchmark::State& state) {
  int size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    void* block = gc_allocate(size);
    benchmark::DoNotOptimize(block);
    auto* object = static_cast<gc_object*>(block);
    gc_all_objects = object->chain;
    gc_release(object);
  }
}
BENCHMARK(BM_GcAllocateRelease)->Apply(sizeArguments);

void BM_MallocFree(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = std::malloc(size);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}
BENCHMARK(BM_MallocFree)->Apply(sizeArguments);

void BM_NewDelete(benchmark::State& state) {
  size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* block = ::operator new(size);
    benchmark::DoNotOptimize(block);
    ::operator delete(block);
  }
}
BENCHMARK(BM_NewDelete)->Apply(sizeArguments);

// A frame's worth of objects of mixed small sizes allocated, then all released (newest first, as
// the sweep releases them).
constexpr int kBatchObjects = 256;
constexpr int kBatchSizes[] = {24, 32, 40, 48, 56};

int batchSize(int i) { return kBatchSizes[i % 5]; }

void BM_GcAllocateReleaseBatch(benchmark::State& state) {
  gc_object* objects[kBatchObjects];
  for (auto _ : state) {
    for (int i = 0; i < kBatchObjects; ++i) objects[i] = static_cast<gc_object*>(gc_allocate(batchSize(i)));
    benchmark::DoNotOptimize(objects);
    for (int i = kBatchObjects - 1; i >= 0; --i) {
      gc_all_objects = objects[i]->chain;
      gc_release(objects[i]);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatchObjects);
}
BENCHMARK(BM_GcAllocateReleaseBatch);

void BM_MallocFreeBatch(benchmark::State& state) {
  void* objects[kBatchObjects];
  for (auto _ : state) {
    for (int i = 0; i < kBatchObjects; ++i) objects[i] = std::malloc(static_cast<size_t>(batchSize(i)));
    benchmark::DoNotOptimize(objects);
    for (int i = kBatchObjects - 1; i >= 0; --i) std::free(objects[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatchObjects);
}
BENCHMARK(BM_MallocFreeBatch);

// --- Collection over a live heap. The framework roots are null here, so the heap hangs from one
// object that each cycle shades itself, the way a store into a root would.

class Link : public Object {
 public:
  explicit Link(Link* next) : next(next) {}
  void mark_children() override { gc_shade(next); }
  gc_ptr<Link> next;
};

// A chain of n links, newest first; all earlier objects are collected first.
Link* buildHeap(int n) {
  gc_last_peak = 0;
  gc_collect_step();
  gc_last_peak = 0;
  gc_collect_step();
  Link* head = nullptr;
  for (int i = 0; i < n; ++i) head = new Link(head);
  gc_shade(head);
  return head;
}

void dropHeap() {
  gc_last_peak = 0;
  gc_collect_step();
  gc_last_peak = 0;
  gc_collect_step();
}

// One whole cycle per iteration: every live object marked and scanned, then the sweep (which finds
// nothing to free and stops at once).
void BM_FullCycle(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  Link* root = buildHeap(n);
  for (auto _ : state) {
    gc_shade(root);
    gc_last_peak = 0;  // a new peak: the budget is every live object
    gc_collect_step();
  }
  state.counters["per_live_object"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  dropHeap();
}
BENCHMARK(BM_FullCycle)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Processor time of this thread in microseconds: unlike the wall clock, it does not count the
// time the thread waits while other processes run, so one step's maximum means something on a
// busy machine.
double threadMicroseconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The pause a step may take at most without a new peak: well inside one frame at 60 updates per
// second.
constexpr double kPauseLimitMicroseconds = 1000.0;

// One incremental step without a new peak: a budget of a tenth of the heap. Every tenth step or so
// ends in the sweep; with `garbage` set, each cycle also leaves a tenth of the heap unreachable, so
// those sweeps destroy that many objects. max_step_cpu_us is the longest single step seen, in
// processor time; max_step_wall_us the longest in wall time (which includes preemption);
// steps_over_1ms counts the steps whose processor time passed kPauseLimitMicroseconds.
void stepPause(benchmark::State& state, bool garbage) {
  int n = static_cast<int>(state.range(0));
  Link* root = buildHeap(n);
  double longestCpu = 0.0;
  double longestWall = 0.0;
  int stepsOverLimit = 0;
  for (auto _ : state) {
    gc_last_peak = gc_peak_bytes;
    int markBefore = gc_current_mark;
    auto start = std::chrono::steady_clock::now();
    double startCpu = threadMicroseconds();
    gc_collect_step();
    double endCpu = threadMicroseconds();
    auto end = std::chrono::steady_clock::now();
    longestCpu = std::max(longestCpu, endCpu - startCpu);
    if (endCpu - startCpu > kPauseLimitMicroseconds) ++stepsOverLimit;
    longestWall = std::max(longestWall, std::chrono::duration<double, std::micro>(end - start).count());
    if (gc_current_mark != markBefore) {  // the step swept: start the next cycle from the root
      state.PauseTiming();
      gc_shade(root);
      if (garbage) {
        for (int i = 0; i < n / 10; ++i) new Link(nullptr);
      }
      state.ResumeTiming();
    }
  }
  state.counters["max_step_cpu_us"] = longestCpu;
  state.counters["max_step_wall_us"] = longestWall;
  state.counters["steps_over_1ms"] = stepsOverLimit;
  state.counters["live_objects"] = gc_object_count;
  dropHeap();
}

void BM_StepPause(benchmark::State& state) { stepPause(state, false); }
BENCHMARK(BM_StepPause)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_StepPauseWithGarbage(benchmark::State& state) { stepPause(state, true); }
BENCHMARK(BM_StepPauseWithGarbage)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
