// The roots of runtime-only test programs (the framework is not linked, so the collector's roots
// are the ones a test lists), and collection helpers built on the public collector state.
#include "tests/runtime/test_roots.h"

std::vector<gc_object*> testRoots;

void MarkTestRoots() {
  for (gc_object* root : testRoots) gc_shade(root);
}

namespace {

// Registered during static initialisation, before any test runs.
[[maybe_unused]] const bool testRootsRegistered = gc_add_root_marker(MarkTestRoots);

}  // namespace

void AddRoot(gc_object* root) {
  gc_shade(root);
  testRoots.push_back(root);
}

void FinishCycle() {
  gc_last_peak = 0;  // any allocation ever made leaves gc_peak_bytes above 0: a new peak
  gc_collect_step();
}

void CollectEverything() {
  FinishCycle();
  FinishCycle();
#ifdef HURLBANE_GC_CHECK
  gc_check_release_quarantine();  // freed blocks back with the allocator, as in a shipped build
#endif
}

int ChainLength(int limit) {
  int length = 0;
  for (gc_object* p = gc_all_objects; p != nullptr && length < limit; p = p->chain) ++length;
  return length;
}

bool OnChain(const gc_object* block) {
  int remaining = gc_object_count + 1;
  for (gc_object* p = gc_all_objects; p != nullptr && remaining > 0; p = p->chain, --remaining) {
    if (p == block) return true;
  }
  return false;
}

bool IsMarked(const gc_object* p) {
  return static_cast<int>(p->sizeMark & kGcMarkBit) == gc_current_mark;
}
