// System allocation that ends the process, with one fixed message, when memory runs out.
#include "runtime/memory.h"

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void outOfMemory() {
  std::puts("Out of memory");
  std::fflush(stdout);
  std::abort();
}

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
