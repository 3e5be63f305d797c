// Collector check build (CMake option HURLBANE_GC_CHECK): before a sweep frees anything, the
// survivors are searched for references to what it is about to free; a cycle ends within a bounded
// number of steps; objects the sweep frees are poisoned and held back from reuse, so that a use of
// one stops at once with a runtime error naming its class.
//
// What it catches, first: a surviving object that still refers to an object the sweep is about to
// free (typically a gc_ptr field that mark_children forgot to shade, or a plain pointer field). The
// report reads "<holder>, at byte <offset> (field <name>), refers to an object of class <class>
// that the collector is about to free: is that field a gc_ptr that mark_children shades?", without
// the part in parentheses when the holder's class does not state its fields (GC_FIELDS below).
// Every completed mark phase does it, and every cycle completes within kGcCheckCycleSteps steps,
// so a forgotten field is named within two cycles of its object's last store, used or not.
//
// The search reads every word of every marked object's block after its header, and counts a word
// only when it is exactly the address of an unmarked object's block. It cannot see references held
// outside collected blocks: in a std::vector's or another container's storage, in globals and
// statics that are not roots, in locals kept across events.
//
// Then, for a reference the search could not see, whose object was freed and is then used:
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
// (gc_object_count, gc_allocated_bytes) drop at the sweep as in a shipped build. A new block's
// bytes after its header are zeroed, so that a field its constructor leaves unset cannot hold a
// stale address for the search to find.
//
// A class states its fields for the report with GC_FIELDS, anywhere in its body (shipped builds
// drop it):
//   class Shooter : public qv_app_App {
//     ...
//     gc_ptr<Ship> player;
//     Ship* enemy = nullptr;
//     GC_FIELDS(Shooter, GC_FIELD(player), GC_FIELD(enemy))
//   };
// A reference found at a stated field's offset is reported with that field's name; fields of a
// base class are found in the base's own statement.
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

// ---------------------------------------------------------------------------------------------
// The search before the sweep, and the bound on a cycle's length

// Steps a cycle may take: the step that reaches this count marks everything still unmarked that
// is reachable, and sweeps. The host takes a step after every event, at least one for each update,
// so at 60 updates a second a cycle ends at least twice a second, and an object that loses its
// last traced reference is freed, and a forgotten field to it named, within 60 updates.
constexpr int kGcCheckCycleSteps = 30;

// gc_allocate's hook: zeroes the new block after its header.
void gc_check_new_block(gc_object* block);

// gc_collect_step's hook: the step's budget, raised so that it finishes the cycle when the cycle
// has taken kGcCheckCycleSteps steps with this one.
int gc_check_step_budget(int budget);

// The sweep's hook, before anything is freed: raises the runtime error for the first survivor
// found referring to an unmarked object. Survivors are searched newest first, each from its first
// field on.
void gc_check_before_sweep();

// The report text for holder referring to an object of class referred at byte offset, in the
// field named field (null when the holder's class does not state it).
const char* gc_check_forgotten_report(const char* holder, const char* referred, size_t offset,
                                      const char* field);

// The steps taken in the current cycle, and the full cycles (sweeps) since the program started.
int gc_check_cycle_steps();
long gc_check_cycles();

// For tests: whether the search before the sweep runs (on at start). Off, a forgotten field is
// caught only at its first use after the free, as when the reference is held where the search
// cannot see it.
void gc_check_set_search(bool on);

// A class's statement of its fields: one entry per field, the last with a null name.
struct gc_field {
  const char* name;
  size_t offset;
};

// One class's statement, registered at start-up in a list the report searches.
class gc_field_table {
 public:
  gc_field_table(bool (*isClass)(const gc_object*), const gc_field* (*fields)());
  // The name of the field that holder's class, or one of its bases, states at offset, or null.
  static const char* FieldAt(const gc_object* holder, size_t offset);

 private:
  bool (*isClass_)(const gc_object*);  // true for an object of the class or a class derived from it
  const gc_field* (*fields_)();
  const gc_field_table* next_;
};

// GC_FIELDS(Class, GC_FIELD(a), GC_FIELD(b), ...): in Class's body, states its reference fields
// for the reports. The offsets are taken with offsetof, which is exact for single inheritance.
// clang-format off
#define GC_FIELDS(Class, ...)                                                             \
  static bool gc_fields_is_class(const gc_object* object) {                               \
    return dynamic_cast<const Class*>(object) != nullptr;                                 \
  }                                                                                       \
  static const gc_field* gc_fields_of_class() {                                           \
    using gc_fields_class = Class;                                                        \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Winvalid-offsetof\"") \
    static const gc_field fields[] = {__VA_ARGS__, {nullptr, 0}};                         \
    _Pragma("GCC diagnostic pop") return fields;                                          \
  }                                                                                       \
  static inline const gc_field_table gc_fields_registered{&gc_fields_is_class,            \
                                                          &gc_fields_of_class};
#define GC_FIELD(field) \
  gc_field { #field, offsetof(gc_fields_class, field) }
// clang-format on
