// Collector check build only: the quarantine of freed blocks, their poisoning vtables and the
// runtime error for a use of one.
#include "runtime/collector.h"

#include "runtime/runtime_error.h"
#include "runtime/string.h"

#include <cxxabi.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>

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

[[noreturn]] void raiseUseAfterFree(const std::type_info* type) {
  std::string name = kUnknownClass;
  if (type != nullptr) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    name = status == 0 && demangled != nullptr ? demangled : type->name();
    std::free(demangled);
  }
  RaiseError(String::FromChars(gc_check_report(name.c_str())));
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
