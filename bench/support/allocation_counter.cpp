// The system allocator's entry points, counted, forwarding to the C library's own.
#include "bench/support/allocation_counter.h"

#include "tests/support/sanitizer.h"

#include <cstddef>

// AddressSanitizer replaces the allocator's entry points itself: nothing is counted under it.
#ifdef HURLBANE_UNDER_ASAN
#define HURLBANE_COUNT_ALLOCATIONS 0
#else
#define HURLBANE_COUNT_ALLOCATIONS 1
#endif

namespace {
uint64_t allocationCount;
}  // namespace

uint64_t AllocationCount() { return allocationCount; }
bool CountingAllocations() { return HURLBANE_COUNT_ALLOCATIONS != 0; }

#if HURLBANE_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);

void* malloc(size_t size) {
  allocationCount += 1;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  allocationCount += 1;
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  allocationCount += 1;
  return __libc_realloc(block, size);
}
}
#endif
