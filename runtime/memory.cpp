// System allocation that ends the process, with one fixed message, when memory runs out: the
// runtime's own blocks and, through the new-handler installed here, every operator new (standard
// containers included), so that running out of memory ends the same way wherever it happens.
#include "runtime/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void outOfMemory() {
  std::puts("Out of memory");
  std::fflush(stdout);
  std::abort();
}

// Installed before main runs, so that no allocation of the program can end in an uncaught
// std::bad_alloc instead of the message.
[[maybe_unused]] const std::new_handler previousNewHandler = std::set_new_handler(outOfMemory);

}  // namespace

void* AllocateOrDie(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) outOfMemory();
  return block;
}

void* ReallocateOrDie(void* block, std::size_t size) {
  void* grown = std::realloc(block, size == 0 ? 1 : size);
  if (grown == nullptr) outOfMemory();
  return grown;
}
