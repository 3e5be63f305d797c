// Collector: object blocks, the chain of live objects, the gray stack, the incremental step.
//
// Invariant: an object whose mark bit equals gc_current_mark is marked in this cycle; every marked
// object is either on gc_gray_stack or has been scanned, and a scanned object never refers to an
// unmarked one. Stores keep that true through the write barrier: every store of an object reference
// into a field of a collected object, an element of a reference array or a root shades the
// stored value first (gc_ptr does it for fields and roots, Array<T>::Set for elements).
// Constructors may initialise their own fields without the barrier: the new object is unmarked and
// is shaded itself when it is first stored, and its scan reaches those fields.
//
// No step runs while application code is on the stack: locals are not roots, so the host main loop
// calls gc_collect_step only between events.
//
// Use:
//   class Thing : public Object {
//     gc_ptr<Thing> next;                                // assignment shades, initialisation does
//     not void mark_children() override { gc_shade(next); }
//   };
//   Thing* t = new Thing;   // gc_allocate; freed by the sweep once unreachable, never by delete
//
// Not provided: finalisation order, weak references, collection at exit (objects alive at the end
// are never destroyed), thread safety.
//
// A build with HURLBANE_GC_CHECK ends every cycle within a bounded number of steps, looks through
// the survivors for references to the objects a sweep is about to free (a field mark_children
// forgot) and raises a runtime error naming the holder, the field and the referred class; it also
// poisons what the sweep frees and holds it back from reuse, so that a use the look-through could
// not see raises a runtime error naming the freed object's class: runtime/collector_check.h.
// Shipped builds compile its hooks to nothing. A class may state its reference fields for those
// reports (GC_FIELDS, in runtime/collector_check.h); shipped builds ignore the statement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class gc_object;

// Size classes: free list i holds released blocks of 8*i bytes, for i = 1..7. Blocks of 64 bytes
// and more go back to the system allocator; most framework and game objects are 56 bytes or less.
constexpr int kGcFreeListCount = 8;
constexpr int kGcSmallBlockLimit = 64;
constexpr int kGcBlockAlign = 8;

// The largest block gc_allocate hands out: the largest multiple of kGcBlockAlign an int holds, so
// a block's size fits sizeMark's size bits and every int that carries one block's size. A larger
// request ends the process with "Out of memory" (runtime/memory.h), never as a shorter block.
constexpr std::size_t kGcLargestBlock = 0x7FFFFFF8u;

// sizeMark layout:
constexpr uint32_t kGcMarkBit = 1u;        // bit 0: marked when equal to gc_current_mark
constexpr uint32_t kGcSizeMask = ~7u;      // bits 3..31: block size in bytes, a multiple of 8
                                           // bits 1..2: always 0 in a live block (the check
                                           // build marks freed blocks with bit 1)
static_assert(kGcLargestBlock % kGcBlockAlign == 0 && kGcLargestBlock <= kGcSizeMask &&
                  kGcLargestBlock <= static_cast<std::size_t>(INT32_MAX),
              "the largest block's size fits sizeMark and an int");

extern gc_object* gc_free_lists[kGcFreeListCount];
extern gc_object* gc_all_objects;
extern int gc_current_mark;
extern int gc_object_count;
extern int gc_marked_count;
// Byte counts sum many blocks of up to kGcLargestBlock each: 64 bits, so no sum wraps.
extern int64_t gc_allocated_bytes;
extern int64_t gc_peak_bytes;
extern int64_t gc_last_peak;
extern std::vector<gc_object*> gc_gray_stack;

// A block of size bytes, rounded up to kGcBlockAlign, with its header filled in. A size past
// kGcLargestBlock, or one the system cannot supply, ends the process with "Out of memory".
void* gc_allocate(std::size_t size);
void gc_release(gc_object* block);
// Hands a block's memory back (to its free list, or to the system) without touching the counts:
// gc_release's second half, used alone by the check build's quarantine.
void gc_return_block(gc_object* block);
void gc_shade_slow(gc_object* p);
void gc_mark_now(gc_object* p);
void gc_collect_step();

// Roots. The collector knows its roots only through root markers: functions, registered by
// whoever owns the roots, that shade every root their owner holds. The sweep runs every registered
// marker, in registration order, as the first work of the next cycle; gc_mark_roots runs them at
// once. An owner registers its marker before the first step that could miss its roots, and a root
// store shades the stored value (gc_ptr does it), so nothing stored between two sweeps is missed.
using gc_root_marker = void (*)();

// Room for the framework's marker and a few of tests and tools: registering never allocates.
constexpr int kGcRootMarkerLimit = 8;

// Appends marker to the list. Returns true when marker is registered afterwards: a marker already
// registered keeps its place; a full list takes nothing and returns false.
bool gc_add_root_marker(gc_root_marker marker);
// Removes marker, keeping the others in order. Returns false when it was not registered.
bool gc_remove_root_marker(gc_root_marker marker);
// Runs every registered marker, in registration order.
void gc_mark_roots();

// The root of every collected class. Fields are the block header that gc_allocate fills in.
class gc_object {
 public:
  gc_object* chain;   // next live object on the chain; while free, next block of the size class
  uint32_t sizeMark;  // see the layout above

  // Writes again the header gc_allocate gave this block (a value-initialising new zeroes it before
  // any constructor runs). Only blocks from gc_allocate may hold a gc_object.
  gc_object();
  gc_object(const gc_object&) = delete;
  gc_object& operator=(const gc_object&) = delete;
  virtual ~gc_object() {}

  // Shades every collected object this one refers to. The base refers to none.
  virtual void mark_children() {}

  static void* operator new(std::size_t size);
  static void operator delete(void* block);
};

#ifdef HURLBANE_GC_CHECK
#include "runtime/collector_check.h"
#else
// Shipped builds: the collector check's hooks (runtime/collector_check.h) compile to nothing, and
// so does a class's statement of its fields.
inline void gc_check_live(const void*) {}
inline bool gc_check_retire(gc_object*) { return false; }
inline void gc_check_new_block(gc_object*) {}
inline int gc_check_step_budget(int budget) {
  return budget;
}
inline void gc_check_before_sweep() {}
#define GC_FIELDS(...)
#endif

// The write barrier, inline part: a bit test. The work is out of line in gc_shade_slow.
inline void gc_shade(gc_object* p) {
  gc_check_live(p);
  if (p != nullptr && static_cast<int>(p->sizeMark & kGcMarkBit) != gc_current_mark) {
    gc_shade_slow(p);
  }
}

// A traced reference field or root. Assigning shades the new value first; initialising (in a
// constructor's member list, or a default of null) does not, as the barrier rule allows.
template <class T>
class gc_ptr {
 public:
  gc_ptr() = default;
  gc_ptr(std::nullptr_t) {}
  gc_ptr(T* p) : p_(p) {}
  gc_ptr(const gc_ptr& other) = default;

  gc_ptr& operator=(T* p) {
    gc_shade(p);
    p_ = p;
    return *this;
  }
  gc_ptr& operator=(const gc_ptr& other) { return *this = other.p_; }
  gc_ptr& operator=(std::nullptr_t) {
    p_ = nullptr;
    return *this;
  }

  T* get() const { return p_; }
  T* operator->() const {
    gc_check_live(p_);
    return p_;
  }
  T& operator*() const {
    gc_check_live(p_);
    return *p_;
  }
  operator T*() const {
    gc_check_live(p_);
    return p_;
  }

 private:
  T* p_ = nullptr;
};

template <class T>
inline void gc_shade(const gc_ptr<T>& p) {
  gc_shade(p.get());
}
