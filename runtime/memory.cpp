// System allocation that ends the process, with one fixed message, when memory runs out: the
// runtime's own blocks and, through the new-handler installed here, every operator new (standard
// containers included), so that running out of memory ends the same way wherever it happens.
#include "runtime/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Installed before main runs, so that no allocation of the program can end in an uncaught
// std::bad_alloc instead of the message.
[[maybe_unused]] const std::new_handler previousNewHandler = std::set_new_handler(OutOfMemory);

}  // namespace

void OutOfMemory() {
  std::puts("Out of memory");
  std::fflush(stdout);
  std::abort();
}

void* AllocateOrDie(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr)
    OutOfMemory();
  return block;
}

void* ReallocateOrDie(void* block, std::size_t size) {
  void* grown = std::realloc(block, size == 0 ? 1 : size);
  if (grown == nullptr)
    OutOfMemory();
  return grown;
}

bool BlockBytes(std::size_t header, std::size_t unitBytes, int64_t count, std::size_t limit,
                std::size_t* bytes) {
  *bytes = 0;
  if (count < 0 || header > limit)
    return false;
  // Compared by division, so that no product is formed before it is known to fit.
  uint64_t room = limit - header;
  if (unitBytes != 0 && static_cast<uint64_t>(count) > room / unitBytes)
    return false;
  *bytes = header + static_cast<std::size_t>(count) * unitBytes;
  return true;
}

std::size_t BlockBytesOrDie(std::size_t header, std::size_t unitBytes, int64_t count,
                            std::size_t limit) {
  std::size_t bytes;
  if (!BlockBytes(header, unitBytes, count, limit, &bytes))
    OutOfMemory();
  return bytes;
}
