// Collector check build (CMake option HURLBANE_GC_CHECK): objects the sweep frees are poisoned and
// held back from reuse, so that a use of one stops at once with a runtime error naming its class.
//
// What it catches: a reference the collector could not see (typically a gc_ptr field that
// mark_children forgot to shade) whose object was freed, and is then used:
//   - through a gc_ptr (operator->, operator*, conversion to a plain pointer), or shaded;
//   - by a virtual call through any pointer: the freed block's vtable is replaced by one whose
//     every slot raises the error;
//   - as an element of a reference array that is marked.
// The report reads "<class> used after the collector freed it: is every reference field shaded in
// mark_children?". Reads of plain fields through a plain pointer are not caught.
//
// How: the sweep runs the object's destructor but keeps the block, with kGcPoisonBit set in
// sizeMark and the poisoning vtable in place, in a quarantine; a quarantined block is never handed
// out again while the quarantine is within its budget (kGcQuarantineBudgetBytes). Once it would
// go beyond, the program says so once on standard error and the oldest blocks go back to the
// allocator from then on: a use of one of those may then go unreported. The counts
// (gc_object_count, gc_allocated_bytes) drop at the sweep as in a shipped build.
//
// Included only by runtime/collector.h, and only in check builds; shipped builds have empty inline
// hooks in its place.
#pragma once

#include <cstddef>
#include <cstdint>

class gc_object;

// sizeMark bit 1, always 0 in a live block: set while a freed block lies in the quarantine.
constexpr uint32_t kGcPoisonBit = 2u;

// The memory the quarantine may hold: its blocks and its index entry for each (a pointer).
// A program that makes 2,000 small garbage objects every update, 60 updates a second, frees about
// 4 MB a second, so its freed blocks all stay poisoned for about a minute of play: enough to
// reach the first use of a forgotten field in a debugging session, and memory a desktop that runs
// a debug build can spare. The allocator's own header of each block comes on top: at the budget,
// 24-byte objects made the process 320 MiB larger. The check is for debugging, never for the
// shipped build.
constexpr size_t kGcQuarantineBudgetBytes = size_t{256} << 20;

// The report text for a use of a freed object of the class named className.
const char* gc_check_report(const char* className);

// Raises the runtime error for a use of the freed block p. Does not return.
[[noreturn]] void gc_check_fail(const gc_object* p);

// Stops with the runtime error when the collected object at address p (or null) is a freed,
// poisoned block. It takes an address so that gc_ptr<T> can check a T that is only declared there:
// every collected object begins with its gc_object (single inheritance). runtime/collector.h
// includes this header where gc_object is complete.
inline void gc_check_live(const void* p) {
  const auto* object = static_cast<const gc_object*>(p);
  if (object != nullptr && (object->sizeMark & kGcPoisonBit) != 0) gc_check_fail(object);
}

// The sweep's release of an unlinked, unmarked object: destroys it, poisons the block and puts it
// in the quarantine. Always true: the sweep has nothing more to do.
bool gc_check_retire(gc_object* object);

// Hands every quarantined block back to the allocator, oldest first, as if each had left the
// quarantine. For tests that need the shipped build's block reuse.
void gc_check_release_quarantine();

// The number of blocks in the quarantine.
int gc_check_quarantined();

// The bytes the quarantine holds: its blocks and their index entries.
size_t gc_check_quarantined_bytes();

// For tests: the quarantine's budget from now on (kGcQuarantineBudgetBytes at start), and the
// message about reaching it may be said once more.
void gc_check_set_quarantine_budget(size_t bytes);
