// Counts every call of the system allocator (malloc, calloc, realloc; operator new goes through
// malloc), for benchmarks that check a path allocates nothing. Linked only into those benchmarks.
// Under AddressSanitizer, which owns the allocator, nothing is counted and the count stays 0.
#pragma once

#include <cstdint>

// Calls of the system allocator since the program started.
uint64_t AllocationCount();
// False where the allocator cannot be counted (AddressSanitizer builds).
bool CountingAllocations();
