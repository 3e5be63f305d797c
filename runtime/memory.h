// System allocation for the runtime's own blocks (large collected objects, string blocks, file
// buffers): a failed allocation is reported once and ends the process; no caller sees null. The
// same ending serves operator new: the runtime installs a new-handler that takes this path, so a
// standard container never throws std::bad_alloc.
#pragma once

#include <cstddef>

// malloc that never returns null: on failure writes "Out of memory" to standard output and aborts.
void* AllocateOrDie(std::size_t size);

// realloc with the same failure rule.
void* ReallocateOrDie(void* block, std::size_t size);
