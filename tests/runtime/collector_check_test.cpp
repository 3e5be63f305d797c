// The collector check build (HURLBANE_GC_CHECK): before a sweep, a survivor that refers to an
// object about to be freed is named; a cycle ends within a bounded number of steps; freed objects
// are destroyed but their blocks are poisoned and held back, and every way of using one stops with
// the runtime error naming its class. In other builds this file has no tests.
#include "runtime/collector.h"

#include "runtime/array.h"
#include "runtime/object.h"
#include "runtime/string.h"
#include "tests/runtime/test_roots.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#ifdef HURLBANE_GC_CHECK

// The classes whose objects are freed, at global scope so the report names them plainly.
class CheckVictim : public Object {
 public:
  ~CheckVictim() override { destroyed += 1; }
  virtual int Value() { return 7; }
  virtual String Name() { return String::FromChars("victim"); }  // returned by hidden pointer
  static int destroyed;
};
int CheckVictim::destroyed = 0;

// A holder whose mark_children forgets both of its fields: the fault the check is for.
class ForgetfulHolder : public Object {
 public:
  gc_ptr<CheckVictim> victim;
  Array<int> numbers{4};  // made by the constructor, so never shaded at all
};

namespace {

std::string report(const char* className) {
  return std::string(className) +
         " used after the collector freed it: is every reference field shaded in mark_children?";
}

// Two full cycles, like CollectEverything, but leaving the freed blocks in the quarantine.
void collectTwice() {
  FinishCycle();
  FinishCycle();
}

std::string raisedBy(const std::function<void()>& use) {
  try {
    use();
  } catch (const char* message) {
    return message;
  }
  return "";
}

class CollectorCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    testRoots.clear();
    CollectEverything();
    CheckVictim::destroyed = 0;
    // The search before the sweep would name the holder's forgotten fields before anything is
    // freed; these tests are about the uses it cannot see (a reference held outside collected
    // blocks), so it is off here.
    gc_check_set_search(false);
    // The holder is a root; what its fields refer to is freed by the collection: the array in the
    // first cycle, the victim (shaded when it was stored) in the second.
    holder = new ForgetfulHolder;
    holder->victim = new CheckVictim;
    AddRoot(holder);
    victim = holder->victim.get();
    numbers = holder->numbers.Block();
    collectTwice();
  }
  void TearDown() override {
    gc_check_set_search(true);
    gc_check_set_quarantine_budget(kGcQuarantineBudgetBytes);
    testRoots.clear();
    CollectEverything();
  }

  ForgetfulHolder* holder = nullptr;
  CheckVictim* victim = nullptr;    // read before the free: a plain pointer to the freed block
  gc_object* numbers = nullptr;     // the array's block, freed too
};

}  // namespace

TEST_F(CollectorCheck, FreedObjectIsDestroyedPoisonedAndHeldBack) {
  EXPECT_EQ(CheckVictim::destroyed, 1) << "the destructor ran at the sweep";
  EXPECT_EQ(gc_object_count, 1) << "only the holder counts as alive";
  EXPECT_NE(victim->sizeMark & kGcPoisonBit, 0u);
  EXPECT_NE(numbers->sizeMark & kGcPoisonBit, 0u);
  EXPECT_EQ(gc_check_quarantined(), 2);
  // Not handed out again: a new object of the same size gets another block.
  auto* next = new CheckVictim;
  EXPECT_NE(static_cast<void*>(next), static_cast<void*>(victim));
}

TEST_F(CollectorCheck, EveryUseOfAFreedObjectRaisesTheErrorNamingItsClass) {
  struct Case {
    const char* name;
    void (*use)(ForgetfulHolder* holder, CheckVictim* victim);
    const char* className;
  };
  static const Case kCases[] = {
      {"method through the forgotten field",
       [](ForgetfulHolder* h, CheckVictim*) { h->victim->Value(); }, "CheckVictim"},
      {"the field converted to a plain pointer",
       [](ForgetfulHolder* h, CheckVictim*) {
         CheckVictim* raw = h->victim;
         (void)raw;
       },
       "CheckVictim"},
      {"dereferenced field", [](ForgetfulHolder* h, CheckVictim*) { (*h->victim).Value(); },
       "CheckVictim"},
      {"virtual call through a plain pointer", [](ForgetfulHolder*, CheckVictim* v) { v->Value(); },
       "CheckVictim"},
      {"virtual call returning a String", [](ForgetfulHolder*, CheckVictim* v) { v->Name(); },
       "CheckVictim"},
      {"shaded by the write barrier", [](ForgetfulHolder*, CheckVictim* v) { gc_shade(v); },
       "CheckVictim"},
      {"stored into a reference array, which marks it",
       [](ForgetfulHolder*, CheckVictim* v) {
         Array<CheckVictim*> array(1);
         array.Data()[0] = v;  // a store without the barrier, as a forgotten field would be
         gc_mark_now(array.Block());
       },
       "CheckVictim"},
      {"element of the forgotten array",
       [](ForgetfulHolder* h, CheckVictim*) { h->numbers[0] = 1; }, "Array<int>::Rep"},
      {"length of the forgotten array",
       [](ForgetfulHolder* h, CheckVictim*) { (void)h->numbers.Length(); }, "Array<int>::Rep"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(raisedBy([&] { c.use(holder, victim); }), report(c.className)) << c.name;
  }
}

// Every freed block stays held while the quarantine is within its budget. It was once a ring of
// the last 16,384 blocks: after heavy allocation a forgotten field's block was reused, and the
// field read another object's data with nothing reported.
TEST_F(CollectorCheck, QuarantineHoldsEveryFreedBlockWithinItsBudget) {
  constexpr int kFreed = 40000;  // well past the 16,384 blocks of the old ring
  for (int i = 0; i < kFreed; ++i)
    new Object;
  collectTwice();
  EXPECT_EQ(gc_check_quarantined(), kFreed + 2);
  EXPECT_NE(numbers->sizeMark & kGcPoisonBit, 0u) << "the first freed block is still held";
  EXPECT_EQ(raisedBy([&] { holder->victim->Value(); }), report("CheckVictim"));
  EXPECT_LE(gc_check_quarantined_bytes(), kGcQuarantineBudgetBytes);
}

TEST_F(CollectorCheck, QuarantineAtItsBudgetSaysSoOnceAndHandsTheOldestBlockBack) {
  gc_object* oldest = numbers;  // freed a cycle before the victim
  ASSERT_EQ(gc_check_quarantined(), 2);
  // A budget with room for the two blocks held and kRoom freed objects more.
  constexpr int kRoom = 100;
  auto* probe = new Object;  // garbage too: the first of the kRoom
  const size_t cost = (probe->sizeMark & kGcSizeMask) + sizeof(gc_object*);
  const size_t budget = gc_check_quarantined_bytes() + kRoom * cost;
  gc_check_set_quarantine_budget(budget);
  for (int i = 1; i < kRoom; ++i)
    new Object;
  ::testing::internal::CaptureStderr();
  collectTwice();
  const std::string withinBudget = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(gc_check_quarantined(), kRoom + 2);
  EXPECT_EQ(gc_check_quarantined_bytes(), budget);
  EXPECT_EQ(withinBudget, "") << "nothing is said within the budget";
  EXPECT_NE(oldest->sizeMark & kGcPoisonBit, 0u);

  // One more freed object: the oldest block leaves, and the program says so.
  new Object;
  ::testing::internal::CaptureStderr();
  collectTwice();
  const std::string atBudget = ::testing::internal::GetCapturedStderr();
  EXPECT_LE(gc_check_quarantined_bytes(), budget);
  EXPECT_EQ(oldest->sizeMark & kGcPoisonBit, 0u) << "the first freed block left the quarantine";
  const int oldestClass = static_cast<int>(oldest->sizeMark & kGcSizeMask) / kGcBlockAlign;
  ASSERT_LT(oldestClass, kGcFreeListCount);
  EXPECT_EQ(gc_free_lists[oldestClass], oldest) << "and went back to its free list";
  EXPECT_NE(victim->sizeMark & kGcPoisonBit, 0u) << "the next one stays";
  EXPECT_EQ(atBudget.rfind("Collector check: the freed objects held back have reached", 0), 0u)
      << atBudget;
  EXPECT_EQ(atBudget.find('\n'), atBudget.size() - 1) << "one line: " << atBudget;

  // Said once: further reuse is silent.
  for (int i = 0; i < kRoom; ++i)
    new Object;
  ::testing::internal::CaptureStderr();
  collectTwice();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_LE(gc_check_quarantined_bytes(), budget);

  gc_check_release_quarantine();
  EXPECT_EQ(gc_check_quarantined(), 0);
  EXPECT_EQ(gc_check_quarantined_bytes(), 0u);
}

TEST_F(CollectorCheck, LiveObjectsPassEveryCheck) {
  auto* live = new CheckVictim;
  holder->victim = live;
  EXPECT_EQ(raisedBy([&] { EXPECT_EQ(holder->victim->Value(), 7); }), "");
  EXPECT_EQ(raisedBy([&] { gc_shade(live); }), "");
  EXPECT_EQ(live->sizeMark & kGcPoisonBit, 0u);
}

// ---------------------------------------------------------------------------------------------
// The search before the sweep

// Holders whose mark_children forgets a field, at global scope so the report names them plainly.
class Stated : public Object {
 public:
  int number = 0;
  gc_ptr<CheckVictim> traced;
  gc_ptr<CheckVictim> forgotten;
  void mark_children() override { gc_shade(traced); }
  GC_FIELDS(Stated, GC_FIELD(traced), GC_FIELD(forgotten))
};

// States nothing: the report gives the byte offset alone.
class Unstated : public Object {
 public:
  gc_ptr<CheckVictim> forgotten;
};

// A plain pointer field: the store never reaches the collector, mark_children or not.
class PlainPointer : public Object {
 public:
  CheckVictim* plain = nullptr;
  GC_FIELDS(PlainPointer, GC_FIELD(plain))
};

// The forgotten field is the base's, stated by the base; the derived class states its own.
class DerivedFromStated : public Stated {
 public:
  gc_ptr<CheckVictim> own;
  void mark_children() override {
    Stated::mark_children();
    gc_shade(own);
  }
  GC_FIELDS(DerivedFromStated, GC_FIELD(own))
};

// A reference array the holder forgets: the array's own block is what is about to be freed.
class ForgottenArray : public Object {
 public:
  Array<CheckVictim*> fleet{2};
  GC_FIELDS(ForgottenArray, GC_FIELD(fleet))
};

// A holder that follows the rules, with words that are not references: numbers, a string, and
// addresses into an object.
class Ruly : public Object {
 public:
  gc_ptr<CheckVictim> victim;
  Array<CheckVictim*> fleet{3};
  Array<uintptr_t> numbers{4};
  String name = String::FromChars("ruly");
  uintptr_t interior = 0;
  void mark_children() override {
    gc_shade(victim);
    gc_shade(fleet);
    gc_shade(numbers);
  }
};

// A field its constructor leaves unset: it holds whatever its block held before, but for the
// check build's zeroing of new blocks. Small, so that its blocks come from a free list.
class Unset : public Object {
 public:
  uintptr_t unset;
};
static_assert(sizeof(Unset) < kGcSmallBlockLimit, "a free-list block");

namespace {

std::string forgottenReport(const char* holder, size_t offset, const char* field,
                            const char* referred) {
  return gc_check_forgotten_report(holder, referred, offset, field);
}

size_t offsetIn(const void* holder, const void* field) {
  return static_cast<size_t>(static_cast<const char*>(field) - static_cast<const char*>(holder));
}

// Drops every root and collects, with the search off: a reported holder is still marked in the
// cycle its report ended, and would be reported again.
void collectQuietly() {
  gc_check_set_search(false);
  testRoots.clear();
  gc_gray_stack.clear();
  CollectEverything();
  gc_check_set_search(true);
}

class CollectorCheckSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    collectQuietly();
    CheckVictim::destroyed = 0;
  }
  void TearDown() override { collectQuietly(); }
};

}  // namespace

TEST_F(CollectorCheckSearch, ReportTextNamesHolderPlaceAndReferredClass) {
  EXPECT_EQ(forgottenReport("Shooter", 40, "enemy", "Ship"),
            "Shooter, at byte 40 (field enemy), refers to an object of class Ship that the "
            "collector is about to free: is that field a gc_ptr that mark_children shades?");
  EXPECT_EQ(forgottenReport("Shooter", 48, nullptr, "Ship"),
            "Shooter, at byte 48, refers to an object of class Ship that the collector is about "
            "to free: is that field a gc_ptr that mark_children shades?");
}

// Each holder is a root with a forgotten reference; collecting names it before the sweep frees
// anything: the referred object's destructor has not run.
TEST_F(CollectorCheckSearch, ForgottenReferenceIsNamedBeforeAnythingIsFreed) {
  struct Case {
    const char* name;
    // Makes the holder, stores the forgotten reference; returns the holder and the field's offset.
    gc_object* (*make)(size_t* offset);
    const char* holder;
    const char* field;  // null: not stated
    const char* referred;
  };
  static const Case kCases[] = {
      {"stated gc_ptr field",
       [](size_t* offset) -> gc_object* {
         auto* h = new Stated;
         h->traced = new CheckVictim;
         h->forgotten = new CheckVictim;
         *offset = offsetIn(h, &h->forgotten);
         return h;
       },
       "Stated", "forgotten", "CheckVictim"},
      {"unstated gc_ptr field: the byte offset alone",
       [](size_t* offset) -> gc_object* {
         auto* h = new Unstated;
         h->forgotten = new CheckVictim;
         *offset = offsetIn(h, &h->forgotten);
         return h;
       },
       "Unstated", nullptr, "CheckVictim"},
      {"plain pointer field, never shaded",
       [](size_t* offset) -> gc_object* {
         auto* h = new PlainPointer;
         h->plain = new CheckVictim;
         *offset = offsetIn(h, &h->plain);
         return h;
       },
       "PlainPointer", "plain", "CheckVictim"},
      {"a base's field, named by the base's statement",
       [](size_t* offset) -> gc_object* {
         auto* h = new DerivedFromStated;
         h->own = new CheckVictim;
         h->forgotten = new CheckVictim;
         *offset = offsetIn(h, &h->forgotten);
         return h;
       },
       "DerivedFromStated", "forgotten", "CheckVictim"},
      {"forgotten reference array: its block",
       [](size_t* offset) -> gc_object* {
         auto* h = new ForgottenArray;
         h->fleet.Set(0, new CheckVictim);
         *offset = offsetIn(h, &h->fleet);
         return h;
       },
       "ForgottenArray", "fleet", "Array<CheckVictim*>::Rep"},
  };
  for (const Case& c : kCases) {
    collectQuietly();
    CheckVictim::destroyed = 0;
    size_t offset = 0;
    gc_object* holder = c.make(&offset);
    AddRoot(holder);
    const int freed = gc_check_quarantined();
    std::string raised;
    // Two cycles at most: the stored object was shaded by the store and survives the first.
    for (int cycle = 0; cycle < 2 && raised.empty(); ++cycle)
      raised = raisedBy([] { FinishCycle(); });
    EXPECT_EQ(raised, forgottenReport(c.holder, offset, c.field, c.referred)) << c.name;
    EXPECT_EQ(CheckVictim::destroyed, 0) << c.name << ": nothing freed before the report";
    EXPECT_EQ(gc_check_quarantined(), freed) << c.name << ": no block freed";
  }
}

// Programs that follow the rules are never reported, whatever else their blocks hold: numbers,
// strings, addresses into objects, and what a reused block's previous object left behind.
TEST_F(CollectorCheckSearch, RulyHoldersAreNeverReported) {
  auto* ruly = new Ruly;
  AddRoot(ruly);
  for (int round = 0; round < 20; ++round) {
    auto* doomed = new CheckVictim;  // garbage from the start: unmarked at the next sweep
    ruly->victim = new CheckVictim;
    ruly->fleet.Set(round % 3, new CheckVictim);
    ruly->numbers[0] = reinterpret_cast<uintptr_t>(doomed) + 1;  // one byte in
    ruly->numbers[1] = reinterpret_cast<uintptr_t>(doomed) + 8;  // into it, word aligned
    ruly->numbers[2] = 12345;
    ruly->interior = reinterpret_cast<uintptr_t>(doomed) + 8;
    EXPECT_EQ(raisedBy([] { FinishCycle(); }), "") << "round " << round;
  }
  // A block handed out again: its new object's unset field must not hold the address the block's
  // last object left there, here that of an object about to be freed.
  auto* probe = new Unset;  // garbage: its block goes back to the free list
  const size_t unsetOffset = offsetIn(probe, &probe->unset);
  CollectEverything();
  auto* doomed = new CheckVictim;
  const size_t sizeClass = (sizeof(Unset) + kGcBlockAlign - 1) / kGcBlockAlign;
  gc_object* next = gc_free_lists[sizeClass];
  ASSERT_NE(next, nullptr) << "the free list holds the blocks the collections gave back";
  const uintptr_t stale = reinterpret_cast<uintptr_t>(doomed);
  std::memcpy(reinterpret_cast<char*>(next) + unsetOffset, &stale, sizeof stale);
  auto* reused = new Unset;
  ASSERT_EQ(static_cast<gc_object*>(reused), next) << "the free list's first block";
  EXPECT_EQ(reused->unset, 0u) << "a new block's fields start zeroed";
  AddRoot(reused);
  EXPECT_EQ(raisedBy([] { FinishCycle(); }), "");
}

// A cycle ends within kGcCheckCycleSteps steps even when no step has a budget (fewer than ten live
// objects, no new memory peak): an idle program's forgotten field is named within two cycles.
TEST_F(CollectorCheckSearch, IdleCycleEndsWithinItsStepBoundAndNamesTheField) {
  auto* holder = new Unstated;
  holder->forgotten = new CheckVictim;
  AddRoot(holder);
  FinishCycle();  // a cycle begins with this step's sweep
  ASSERT_EQ(gc_check_cycle_steps(), 0);
  const long cyclesBefore = gc_check_cycles();
  int steps = 0;
  std::string raised;
  while (raised.empty() && steps < 3 * kGcCheckCycleSteps) {
    steps += 1;
    raised = raisedBy([] { gc_collect_step(); });
    if (gc_check_cycles() == cyclesBefore) {
      EXPECT_EQ(gc_marked_count, 1) << "step " << steps << ": no budget, nothing marked";
    }
  }
  EXPECT_EQ(raised, forgottenReport("Unstated", offsetIn(holder, &holder->forgotten), nullptr,
                                    "CheckVictim"));
  EXPECT_EQ(steps, kGcCheckCycleSteps) << "named at the end of the first cycle it could be";
}

#endif  // HURLBANE_GC_CHECK
