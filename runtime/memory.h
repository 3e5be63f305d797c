// System allocation for the runtime's own blocks (large collected objects, string blocks, file
// buffers): a failed allocation is reported once and ends the process; no caller sees null. The
// same ending serves operator new: the runtime installs a new-handler that takes this path, so a
// standard container never throws std::bad_alloc.
//
// Sizes: a block of a header and a count of elements is measured with BlockBytes, in size_t and
// against a limit, before anything is allocated. A count that is negative, or a size that would
// wrap or pass the limit, is a request no allocator can meet: it ends the process the same way
// (BlockBytesOrDie), never as a short block.
#pragma once

#include <cstddef>
#include <cstdint>

// malloc that never returns null: on failure writes "Out of memory" to standard output and aborts.
void* AllocateOrDie(std::size_t size);

// realloc with the same failure rule.
void* ReallocateOrDie(void* block, std::size_t size);

// The one ending of every allocation that cannot be met: "Out of memory" on standard output, then
// abort.
[[noreturn]] void OutOfMemory();

// header + count * unitBytes in *bytes, true when count is not negative and the sum is at most
// limit. On false *bytes is 0. Never overflows, whatever the arguments.
bool BlockBytes(std::size_t header, std::size_t unitBytes, int64_t count, std::size_t limit,
                std::size_t* bytes);

// BlockBytes, ending the process through OutOfMemory where it answers false.
std::size_t BlockBytesOrDie(std::size_t header, std::size_t unitBytes, int64_t count,
                            std::size_t limit);
