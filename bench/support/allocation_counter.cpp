// The system allocator's entry points, counted, forwarding to the C library's own.
#include "bench/support/allocation_counter.h"

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define HURLBANE_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HURLBANE_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef HURLBANE_COUNT_ALLOCATIONS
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
