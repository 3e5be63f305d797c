// Collector: size-class allocation, the write barrier's slow path, marking, the incremental step
// and the sweep.
#include "runtime/collector.h"

#include "runtime/memory.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>

gc_object* gc_free_lists[kGcFreeListCount];
gc_object* gc_all_objects;
int gc_current_mark;
int gc_object_count;
int gc_marked_count;
int64_t gc_allocated_bytes;
int64_t gc_peak_bytes;
int64_t gc_last_peak;
std::vector<gc_object*> gc_gray_stack;

namespace {

// The headers gc_allocate gave to blocks whose gc_object constructor has not run yet, oldest first.
// The constructor writes its block's header again, so a value-initialising new (which zeroes the
// whole object before the constructors run) cannot lose the chain link or the size. More than one
// block can be waiting: in `new Outer(new Inner)` and in a base initialiser such as `Derived() :
// Base(new Part)`, Inner and Part are allocated and constructed after Outer's or Derived's block
// was allocated and before its gc_object constructor runs. Nesting has no fixed bound: a recursion
// such as `Node* build(int n) { return new Node(n > 0 ? build(n - 1) : nullptr); }` allocates every
// level's block before any of their constructors runs. So the entries are a stack that grows, as
// the gray stack does, to the deepest nesting seen and keeps that room: no entry is ever lost. An
// entry leaves when its block's constructor takes it, or when the new-expression is abandoned
// before that constructor began (operator delete).
struct PendingHeader {
  gc_object* block;
  gc_object* chain;
  uint32_t sizeMark;
};
std::vector<PendingHeader> pendingHeaders;

// The index of block's pending entry, searched newest first; -1 when it has none.
std::ptrdiff_t findPending(const gc_object* block) {
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(pendingHeaders.size()) - 1; i >= 0; --i) {
    if (pendingHeaders[static_cast<size_t>(i)].block == block)
      return i;
  }
  return -1;
}

// The registered root markers, in registration order: the first rootMarkerCount entries. Plain
// zero-initialised storage, so an owner may register from its own static initialisation.
gc_root_marker rootMarkers[kGcRootMarkerLimit];
int rootMarkerCount;

int findRootMarker(gc_root_marker marker) {
  for (int i = 0; i < rootMarkerCount; ++i) {
    if (rootMarkers[i] == marker) return i;
  }
  return -1;
}

// Set while the sweep destroys an object, so that operator delete can tell a sweep's release from
// the release of a block whose constructor threw.
bool sweepDestroying;

// Unlinks a block from the chain of live objects. Used only for a block whose constructor threw: it
// was allocated moments ago, so it lies at or very near the head. A block abandoned before its
// gc_object constructor ran holds no object: no vptr to check.
__attribute__((no_sanitize("vptr"))) void unlinkFromChain(gc_object* block) {
  for (gc_object** link = &gc_all_objects; *link != nullptr; link = &(*link)->chain) {
    if (*link == block) {
      *link = block->chain;
      return;
    }
  }
}

// Unlinks and destroys unmarked objects, newest first, until only marked ones remain; then flips
// the mark sense, which makes every survivor unmarked without touching it, and starts a new cycle.
void sweep() {
  gc_check_before_sweep();  // check builds: no survivor may refer to what is about to be freed
  gc_object** link = &gc_all_objects;
  while (gc_marked_count != gc_object_count) {
    gc_object* object = *link;
    if (static_cast<int>(object->sizeMark & kGcMarkBit) == gc_current_mark) {
      link = &object->chain;
      continue;
    }
    *link = object->chain;
    if (gc_check_retire(object)) continue;  // check builds keep the block, poisoned
    sweepDestroying = true;
    delete object;  // the deleting destructor hands the block to gc_release
    sweepDestroying = false;
  }
  gc_current_mark ^= 1;
  gc_marked_count = 0;
  gc_mark_roots();
}

}  // namespace

bool gc_add_root_marker(gc_root_marker marker) {
  assert(marker != nullptr && "a root marker is a function");
  if (marker == nullptr) return false;
  if (findRootMarker(marker) >= 0) return true;
  if (rootMarkerCount == kGcRootMarkerLimit) return false;
  rootMarkers[rootMarkerCount++] = marker;
  return true;
}

bool gc_remove_root_marker(gc_root_marker marker) {
  const int index = findRootMarker(marker);
  if (index < 0) return false;
  for (int i = index + 1; i < rootMarkerCount; ++i) rootMarkers[i - 1] = rootMarkers[i];
  rootMarkers[--rootMarkerCount] = nullptr;
  return true;
}

void gc_mark_roots() {
  for (int i = 0; i < rootMarkerCount; ++i) rootMarkers[i]();
}

gc_object::gc_object() {
  const std::ptrdiff_t index = findPending(this);
  assert(index >= 0 && "gc_object constructed in a block that gc_allocate did not hand out");
  if (index < 0)
    return;
  const PendingHeader& entry = pendingHeaders[static_cast<size_t>(index)];
  chain = entry.chain;
  sizeMark = entry.sizeMark;
  // Entries above it belong to constructions abandoned by a jump out of a fault.
  pendingHeaders.resize(static_cast<size_t>(index));
}

void* gc_object::operator new(std::size_t size) {
  return gc_allocate(size);
}

// No vptr check: a block abandoned before its gc_object constructor ran holds no object yet.
__attribute__((no_sanitize("vptr"))) void gc_object::operator delete(void* block) {
  auto* object = static_cast<gc_object*>(block);
  // Outside the sweep this is the release of a block whose constructor threw; it is still on the
  // chain, and leaving it there would hand a free block to the next sweep. When the throw came
  // before its gc_object constructor ran (from a constructor argument), the block still has its
  // pending entry, and maybe a header a value-initialising new zeroed: the entry gives it back.
  if (!sweepDestroying) {
    const std::ptrdiff_t index = findPending(object);
    if (index >= 0) {
      object->chain = pendingHeaders[static_cast<size_t>(index)].chain;
      object->sizeMark = pendingHeaders[static_cast<size_t>(index)].sizeMark;
      pendingHeaders.erase(pendingHeaders.begin() + index);
    }
    unlinkFromChain(object);
  }
  gc_release(object);
}

// The header is written before any object lives in the block, so the vptr check of the undefined
// behaviour sanitizer, which wants a constructed gc_object behind every member access, is off here.
__attribute__((no_sanitize("vptr"))) void* gc_allocate(std::size_t size) {
  assert(size >= sizeof(gc_object) && "the block must hold the header it gets");
  // Checked before rounding: kGcLargestBlock is a multiple of the alignment, so a size at most it
  // rounds up to at most it, and the rounding cannot wrap.
  if (size > kGcLargestBlock)
    OutOfMemory();
  std::size_t blockSize = (size + kGcBlockAlign - 1) & ~std::size_t{kGcBlockAlign - 1};
  gc_object* block;
  std::size_t sizeClass = blockSize / kGcBlockAlign;
  if (blockSize < kGcSmallBlockLimit && gc_free_lists[sizeClass] != nullptr) {
    block = gc_free_lists[sizeClass];
    gc_free_lists[sizeClass] = block->chain;
  } else {
    block = static_cast<gc_object*>(AllocateOrDie(blockSize));
  }
  gc_object_count += 1;
  block->sizeMark = static_cast<uint32_t>(blockSize) | static_cast<uint32_t>(gc_current_mark ^ 1);
  block->chain = gc_all_objects;
  gc_all_objects = block;
  gc_allocated_bytes += static_cast<int64_t>(blockSize);
  if (gc_allocated_bytes > gc_peak_bytes) gc_peak_bytes = gc_allocated_bytes;
  gc_check_new_block(block);
  pendingHeaders.push_back({block, block->chain, block->sizeMark});
  return block;
}

// Reads only the header: the block may hold no object (a construction abandoned before its
// gc_object constructor ran), so no vptr check.
__attribute__((no_sanitize("vptr"))) void gc_release(gc_object* block) {
  std::size_t size = block->sizeMark & kGcSizeMask;
  gc_return_block(block);
  gc_object_count -= 1;
  gc_allocated_bytes -= static_cast<int64_t>(size);
}

__attribute__((no_sanitize("vptr"))) void gc_return_block(gc_object* block) {
  std::size_t size = block->sizeMark & kGcSizeMask;
  if (size >= kGcSmallBlockLimit) {
    std::free(block);
  } else {
    std::size_t sizeClass = size / kGcBlockAlign;
    block->chain = gc_free_lists[sizeClass];
    gc_free_lists[sizeClass] = block;
  }
}

void gc_shade_slow(gc_object* p) {
  p->sizeMark ^= kGcMarkBit;
  gc_marked_count += 1;
  gc_gray_stack.push_back(p);
}

void gc_mark_now(gc_object* p) {
  gc_check_live(p);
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
  budget = gc_check_step_budget(budget);  // check builds: a cycle ends within a bounded delay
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
