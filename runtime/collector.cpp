// Collector: size-class allocation, the write barrier's slow path, marking, the incremental step
// and the sweep.
#include "runtime/collector.h"

#include "runtime/memory.h"

#include <cstdlib>

gc_object* gc_free_lists[kGcFreeListCount];
gc_object* gc_all_objects;
int gc_current_mark;
int gc_object_count;
int gc_marked_count;
int gc_allocated_bytes;
int gc_peak_bytes;
int gc_last_peak;
std::vector<gc_object*> gc_gray_stack;

namespace {

// The header gc_allocate gave the block being constructed. gc_object's constructor writes it
// again, so a value-initialising new (which zeroes the whole object before the constructors run)
// cannot lose the chain link or the size.
gc_object* pendingChain;
uint32_t pendingSizeMark;

// Unlinks and destroys unmarked objects, newest first, until only marked ones remain; then flips
// the mark sense, which makes every survivor unmarked without touching it, and starts a new cycle.
void sweep() {
  gc_object** link = &gc_all_objects;
  while (gc_marked_count != gc_object_count) {
    gc_object* object = *link;
    if (static_cast<int>(object->sizeMark & kGcMarkBit) == gc_current_mark) {
      link = &object->chain;
      continue;
    }
    *link = object->chain;
    delete object;  // the deleting destructor hands the block to gc_release
  }
  gc_current_mark ^= 1;
  gc_marked_count = 0;
  MarkFrameworkGlobals();
}

}  // namespace

gc_object::gc_object() : chain(pendingChain), sizeMark(pendingSizeMark) {}

void* gc_object::operator new(std::size_t size) { return gc_allocate(static_cast<int>(size)); }

void gc_object::operator delete(void* block) { gc_release(static_cast<gc_object*>(block)); }

void* gc_allocate(int size) {
  int blockSize = (size + kGcBlockAlign - 1) & ~(kGcBlockAlign - 1);
  gc_object* block;
  int sizeClass = blockSize / kGcBlockAlign;
  if (blockSize < kGcSmallBlockLimit && gc_free_lists[sizeClass] != nullptr) {
    block = gc_free_lists[sizeClass];
    gc_free_lists[sizeClass] = block->chain;
  } else {
    block = static_cast<gc_object*>(AllocateOrDie(static_cast<std::size_t>(blockSize)));
  }
  gc_object_count += 1;
  block->sizeMark = static_cast<uint32_t>(blockSize) | static_cast<uint32_t>(gc_current_mark ^ 1);
  block->chain = gc_all_objects;
  gc_all_objects = block;
  gc_allocated_bytes += blockSize;
  if (gc_allocated_bytes > gc_peak_bytes) gc_peak_bytes = gc_allocated_bytes;
  pendingChain = block->chain;
  pendingSizeMark = block->sizeMark;
  return block;
}

void gc_release(gc_object* block) {
  int size = static_cast<int>(block->sizeMark & kGcSizeMask);
  if (size >= kGcSmallBlockLimit) {
    std::free(block);
  } else {
    int sizeClass = size / kGcBlockAlign;
    block->chain = gc_free_lists[sizeClass];
    gc_free_lists[sizeClass] = block;
  }
  gc_object_count -= 1;
  gc_allocated_bytes -= size;
}

void gc_shade_slow(gc_object* p) {
  p->sizeMark ^= kGcMarkBit;
  gc_marked_count += 1;
  gc_gray_stack.push_back(p);
}

void gc_mark_now(gc_object* p) {
  if (p == nullptr || static_cast<int>(p->sizeMark & kGcMarkBit) == gc_current_mark) return;
  gc_marked_count += 1;
  p->sizeMark ^= kGcMarkBit;
  p->mark_children();
}

void gc_collect_step() {
  int budget;
  if (gc_peak_bytes > gc_last_peak) {
    gc_last_peak = gc_peak_bytes;
    budget = gc_object_count;
  } else {
    budget = gc_object_count / 10;
  }
  int target = gc_marked_count + budget;
  while (gc_marked_count < target) {
    if (gc_gray_stack.empty()) {
      sweep();
      return;
    }
    gc_object* next = gc_gray_stack.back();
    gc_gray_stack.pop_back();
    next->mark_children();
  }
}
