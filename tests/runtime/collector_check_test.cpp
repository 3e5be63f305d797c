// The collector check build (HURLBANE_GC_CHECK): freed objects are destroyed but their blocks are
// poisoned and held back, and every way of using one stops with the runtime error naming its
// class. In other builds this file has no tests.
#include "runtime/collector.h"

#include "runtime/array.h"
#include "runtime/object.h"
#include "runtime/string.h"
#include "tests/runtime/test_roots.h"

#include <gtest/gtest.h>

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

#endif  // HURLBANE_GC_CHECK
