// Test application: its first update overruns a heap buffer into the free chunk behind it and
// overwrites that chunk's links with a wild address, and the next allocation follows them. The
// fault comes from inside malloc, with the allocator's lock held while the program has threads
// (the sound mixer's, the renderer's): the report must still come and the process end. It once
// hung for ever at the report's first allocation.
#include "framework/app.h"
#include "host/program_entry.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Larger than the allocator keeps in its per-thread caches and fast lists, so that a freed block
// goes to the list of unsorted free chunks, whose links the next allocation follows.
constexpr size_t kBlockBytes = 2000;

// Mapped by nothing in a running program (see wild_call.cpp).
constexpr uint64_t kWildAddress = 0x1ead0000beefu;

// Volatile, so the compiler keeps every step.
char* volatile blocks[3];

int overrunIntoFreedChunk() {
  for (char* volatile& block : blocks)
    block = static_cast<char*>(std::malloc(kBlockBytes));
  std::free(blocks[1]);
  // Behind the first block's usable bytes: the freed chunk's size, then its two links. The size
  // stays as it was (the overrun copies it back), so the allocator's size check does not stop
  // it before it follows the links.
  auto* past = reinterpret_cast<volatile uint64_t*>(blocks[0] + malloc_usable_size(blocks[0]));
  past[1] = kWildAddress;
  past[2] = kWildAddress;
  blocks[1] = static_cast<char*>(std::malloc(kBlockBytes));
  return blocks[1] != nullptr;
}

class HeapOverflowApp : public qv_app_App {
 public:
  int OnCreate() override {
    qv_app_SetUpdateRate(60);
    return 0;
  }
  int OnUpdate() override { return overrunIntoFreedChunk(); }
};

}  // namespace

int AppMain() {
  (new HeapOverflowApp)->CreateAppDevice();
  return 0;
}
