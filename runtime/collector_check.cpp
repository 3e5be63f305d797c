// Collector check build only: the search of the survivors before each sweep, the bound on a
// cycle's steps, the quarantine of freed blocks, their poisoning vtables and the runtime errors.
#include "runtime/collector.h"

#include "runtime/runtime_error.h"
#include "runtime/string.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

constexpr char kUsedAfterFreeText[] =
    " used after the collector freed it: is every reference field shaded in mark_children?";
constexpr char kUnknownClass[] = "an object";

// More slots than any class of the system has virtual operations (the graphics device has the
// most, about 30 with those of its bases), so a virtual call on a freed object always lands here.
constexpr int kPoisonSlots = 256;

// A vtable in the platform's layout: the offset to the complete object and the class's type
// information just before the slots, where the vtable pointer points. Each freed class gets one,
// with its own type information, so that the dynamic-type checks of the undefined-behaviour
// sanitizer still see the class they expect; every slot raises the error.
struct PoisonTable {
  PoisonTable* next;  // the next table made; not part of the vtable
  std::ptrdiff_t offsetToTop;
  const std::type_info* type;
  void (*slots[kPoisonSlots])();
};

// One table per class that has had an object freed, in a list; made once and never released, so
// that they outlive every poisoned block and stay reachable for the leak checker at exit. (A
// container with a destructor would free them at exit, under blocks still in the quarantine.)
PoisonTable* poisonTables;

// The quarantine: a ring of the freed blocks, oldest first, that grows while within the budget.
// Made at the first free and never released, for the same reason: the last ring made stays
// reachable. A block's class is read from its poisoning table once its address is found here.
gc_object** quarantine;
size_t quarantineCapacity;
size_t quarantineOldest;
size_t quarantineCount;
size_t quarantineBytes;  // the blocks' sizes and one index entry for each
size_t quarantineBudget = kGcQuarantineBudgetBytes;
bool quarantineFullSaid;

// The ring's first size: one allocation serves the first thousands of freed blocks.
constexpr size_t kQuarantineFirstCapacity = 4096;

gc_object*& quarantined(size_t i) {
  return quarantine[(quarantineOldest + i) % quarantineCapacity];
}

// The table a poisoned block's vtable pointer points into.
const PoisonTable* poisonTableOf(const gc_object* block) {
  const char* slots = nullptr;
  std::memcpy(&slots, static_cast<const void*>(block), sizeof slots);
  return reinterpret_cast<const PoisonTable*>(slots - offsetof(PoisonTable, slots));
}

// The class of the quarantined block at address, or null when no quarantined block lies there.
// Only addresses are compared until one matches. Runs once, at the error.
const std::type_info* quarantinedType(const void* address) {
  for (size_t i = 0; i < quarantineCount; ++i) {
    const gc_object* block = quarantined(i);
    if (block == address)
      return poisonTableOf(block)->type;
  }
  return nullptr;
}

// The class's name as the program spells it, or kUnknownClass for null.
std::string classNameOf(const std::type_info* type) {
  if (type == nullptr)
    return kUnknownClass;
  int status = 0;
  char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : type->name();
  std::free(demangled);
  return name;
}

[[noreturn]] void raiseUseAfterFree(const std::type_info* type) {
  RaiseError(String::FromChars(gc_check_report(classNameOf(type).c_str())));
}

// Every slot of every poisoning vtable. A virtual call passes the object in the first argument
// register, or in the second when the operation returns a class by a hidden pointer; only
// addresses are compared, nothing is read through them.
void poisonedSlot(void* first, void* second) {
  const std::type_info* type = quarantinedType(first);
  if (type == nullptr) type = quarantinedType(second);
  raiseUseAfterFree(type);
}

const PoisonTable* poisonTableFor(const std::type_info& type) {
  for (const PoisonTable* table = poisonTables; table != nullptr; table = table->next) {
    if (*table->type == type) return table;
  }
  auto* table = new PoisonTable;
  table->next = poisonTables;
  table->offsetToTop = 0;  // single inheritance: every object begins with its gc_object
  table->type = &type;
  for (auto& slot : table->slots) slot = reinterpret_cast<void (*)()>(poisonedSlot);
  poisonTables = table;
  return table;
}

// The oldest quarantined block goes back to the allocator, unpoisoned.
void releaseOldest() {
  gc_object* block = quarantine[quarantineOldest];
  quarantineOldest = (quarantineOldest + 1) % quarantineCapacity;
  quarantineCount -= 1;
  quarantineBytes -= (block->sizeMark & kGcSizeMask) + sizeof(gc_object*);
  block->sizeMark &= ~kGcPoisonBit;
  gc_return_block(block);
}

// Doubles the ring, keeping the order; false when there is no memory for it.
bool growQuarantine() {
  size_t capacity = quarantineCapacity == 0 ? kQuarantineFirstCapacity : quarantineCapacity * 2;
  auto* grown = static_cast<gc_object**>(std::malloc(capacity * sizeof(gc_object*)));
  if (grown == nullptr)
    return false;
  for (size_t i = 0; i < quarantineCount; ++i)
    grown[i] = quarantined(i);
  std::free(quarantine);
  quarantine = grown;
  quarantineCapacity = capacity;
  quarantineOldest = 0;
  return true;
}

// Said once on standard error when the quarantine reaches its budget; %zu is the budget in MiB.
constexpr char kQuarantineFullFormat[] =
    "Collector check: the freed objects held back have reached %zu MiB; from now on the oldest "
    "are reused, and a use of one of them may go unreported\n";

void sayQuarantineFull() {
  if (quarantineFullSaid)
    return;
  quarantineFullSaid = true;
  std::fprintf(stderr, kQuarantineFullFormat, quarantineBudget >> 20);
}

// Room for a block of cost bytes: the oldest blocks leave while the budget would be passed, or
// while the ring is full and cannot grow. False when even the empty quarantine has no room.
bool makeRoom(size_t cost) {
  while (quarantineCount > 0 && quarantineBytes + cost > quarantineBudget) {
    sayQuarantineFull();
    releaseOldest();
  }
  if (quarantineBytes + cost > quarantineBudget) {
    sayQuarantineFull();
    return false;
  }
  if (quarantineCount < quarantineCapacity || growQuarantine())
    return true;
  if (quarantineCount == 0)
    return false;
  releaseOldest();
  return true;
}

}  // namespace

const char* gc_check_report(const char* className) {
  static std::string report;
  report = std::string(className) + kUsedAfterFreeText;
  return report.c_str();
}

void gc_check_fail(const gc_object* p) { raiseUseAfterFree(quarantinedType(p)); }

// The dynamic-type checks of the undefined-behaviour sanitizer are off here: the block's object is
// destroyed part-way through, and its header is then written as raw memory.
__attribute__((no_sanitize("vptr"))) bool gc_check_retire(gc_object* object) {
  const std::type_info& type = typeid(*object);
  const uint32_t size = object->sizeMark & kGcSizeMask;
  object->~gc_object();  // the class's clean-up, without handing the block back
  gc_object_count -= 1;
  gc_allocated_bytes -= static_cast<int>(size);

  const void* vtable = poisonTableFor(type)->slots;
  std::memcpy(static_cast<void*>(object), &vtable, sizeof vtable);
  object->sizeMark = size | kGcPoisonBit;

  const size_t cost = size + sizeof(gc_object*);
  if (!makeRoom(cost)) {
    // Larger than the whole budget: back to the allocator at once.
    object->sizeMark = size;
    gc_return_block(object);
    return true;
  }
  quarantineCount += 1;
  quarantined(quarantineCount - 1) = object;
  quarantineBytes += cost;
  return true;
}

void gc_check_release_quarantine() {
  while (quarantineCount > 0) releaseOldest();
}

int gc_check_quarantined() {
  return static_cast<int>(quarantineCount);
}

size_t gc_check_quarantined_bytes() {
  return quarantineBytes;
}

void gc_check_set_quarantine_budget(size_t bytes) {
  quarantineBudget = bytes;
  quarantineFullSaid = false;
}

// ---------------------------------------------------------------------------------------------
// The search before the sweep, and the bound on a cycle's length

namespace {

// Holder, place, referred class.
constexpr char kForgottenFieldFormat[] =
    "%s, %s, refers to an object of class %s that the collector is about to free: is that field "
    "a gc_ptr that mark_children shades?";

// Steps taken in the current cycle; full cycles since the start.
int cycleSteps;
long cycles;
bool searchOn = true;

// Every class statement made with GC_FIELDS, newest first; built by static constructors.
const gc_field_table* fieldTables;

// The addresses of the unmarked objects of the cycle being finished, sorted. Its room is kept from
// cycle to cycle, so that it grows only to the largest garbage a cycle has had.
std::vector<uintptr_t> unmarkedBlocks;

bool isMarked(const gc_object* object) {
  return static_cast<int>(object->sizeMark & kGcMarkBit) == gc_current_mark;
}

// The first field of every collected object: the header (vtable pointer, chain, sizeMark) is
// never searched, since the chain field refers to the next live object, marked or not.
constexpr size_t kFirstFieldOffset =
    (sizeof(gc_object) + alignof(void*) - 1) / alignof(void*) * alignof(void*);

[[noreturn]] void raiseForgottenField(const gc_object* holder, size_t offset,
                                      const gc_object* referred) {
  const std::string holderName = classNameOf(&typeid(*holder));
  const std::string referredName = classNameOf(&typeid(*referred));
  RaiseError(String::FromChars(gc_check_forgotten_report(
      holderName.c_str(), referredName.c_str(), offset, gc_field_table::FieldAt(holder, offset))));
}

// Raises the error for the first word of holder's fields that is the address of an unmarked block.
void searchFields(const gc_object* holder, uintptr_t lowest, uintptr_t highest) {
  const size_t size = holder->sizeMark & kGcSizeMask;
  const auto* bytes = reinterpret_cast<const unsigned char*>(holder);
  for (size_t offset = kFirstFieldOffset; offset + sizeof(uintptr_t) <= size;
       offset += sizeof(uintptr_t)) {
    uintptr_t word;
    std::memcpy(&word, bytes + offset, sizeof word);
    if (word < lowest || word > highest || word % kGcBlockAlign != 0)
      continue;
    if (std::binary_search(unmarkedBlocks.begin(), unmarkedBlocks.end(), word))
      raiseForgottenField(holder, offset, reinterpret_cast<const gc_object*>(word));
  }
}

}  // namespace

gc_field_table::gc_field_table(bool (*isClass)(const gc_object*), const gc_field* (*fields)())
    : isClass_(isClass), fields_(fields), next_(fieldTables) {
  fieldTables = this;
}

const char* gc_field_table::FieldAt(const gc_object* holder, size_t offset) {
  for (const gc_field_table* table = fieldTables; table != nullptr; table = table->next_) {
    if (!table->isClass_(holder))
      continue;
    for (const gc_field* field = table->fields_(); field->name != nullptr; ++field) {
      if (field->offset == offset)
        return field->name;
    }
  }
  return nullptr;
}

const char* gc_check_forgotten_report(const char* holder, const char* referred, size_t offset,
                                      const char* field) {
  char place[160];
  if (field != nullptr) {
    std::snprintf(place, sizeof place, "at byte %zu (field %.100s)", offset, field);
  } else {
    std::snprintf(place, sizeof place, "at byte %zu", offset);
  }
  static std::string report;
  report.resize(sizeof kForgottenFieldFormat + std::strlen(holder) + std::strlen(referred) +
                std::strlen(place));
  const int length =
      std::snprintf(&report[0], report.size(), kForgottenFieldFormat, holder, place, referred);
  report.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return report.c_str();
}

// Zeroed so that no field left unset by its constructor holds an address left by the block's
// previous use (a freed object's field, a vector's old storage) for the search to find. The block
// has no object in it yet, only the header gc_allocate wrote: no vptr to check.
__attribute__((no_sanitize("vptr"))) void gc_check_new_block(gc_object* block) {
  const size_t size = block->sizeMark & kGcSizeMask;
  if (size > kFirstFieldOffset)
    std::memset(reinterpret_cast<unsigned char*>(block) + kFirstFieldOffset, 0,
                size - kFirstFieldOffset);
}

int gc_check_step_budget(int budget) {
  cycleSteps += 1;
  if (cycleSteps < kGcCheckCycleSteps)
    return budget;
  // Enough to mark every live object: the step then empties the gray stack and sweeps.
  return std::max(budget, gc_object_count - gc_marked_count + 1);
}

void gc_check_before_sweep() {
  cycleSteps = 0;
  cycles += 1;
  if (!searchOn)
    return;
  unmarkedBlocks.clear();
  for (const gc_object* object = gc_all_objects; object != nullptr; object = object->chain) {
    if (!isMarked(object))
      unmarkedBlocks.push_back(reinterpret_cast<uintptr_t>(object));
  }
  if (unmarkedBlocks.empty())
    return;
  std::sort(unmarkedBlocks.begin(), unmarkedBlocks.end());
  const uintptr_t lowest = unmarkedBlocks.front();
  const uintptr_t highest = unmarkedBlocks.back();
  for (const gc_object* object = gc_all_objects; object != nullptr; object = object->chain) {
    if (isMarked(object))
      searchFields(object, lowest, highest);
  }
}

int gc_check_cycle_steps() {
  return cycleSteps;
}

long gc_check_cycles() {
  return cycles;
}

void gc_check_set_search(bool on) {
  searchOn = on;
}
