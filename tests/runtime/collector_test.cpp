// Collector: allocation and size classes, the barrier, budgets, the sweep and its order.
#include "runtime/collector.h"

#include "runtime/object.h"
#include "tests/runtime/test_roots.h"
#include "tests/runtime/tracked_object.h"
#include "tests/support/sanitizer.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

namespace {

// Objects of a chosen block size (at least sizeof(gc_object)): the bare root class constructed in a
// block of that size.
gc_object* allocateSized(std::size_t size) {
  return ::new (gc_allocate(size)) gc_object;
}

int blockSize(const gc_object* p) { return static_cast<int>(p->sizeMark & kGcSizeMask); }

// Every test starts from an empty heap with no roots, no marks and no gray objects.
class Collector : public ::testing::Test {
 protected:
  void SetUp() override {
    testRoots.clear();
    CollectEverything();
    destroyedIds.clear();
  }
  void TearDown() override {
    testRoots.clear();
    CollectEverything();
  }
};

// --- Allocation ---

// The byte counts once were ints: two of the largest blocks wrapped them negative. The blocks are
// allocated and never touched beyond their headers.
TEST_F(Collector, ByteCountsOfBlocksPastTwoGigabytesDoNotWrap) {
#ifdef HURLBANE_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer writes the shadow of every byte allocated: 4 GiB of blocks "
                  "take a quarter of a minute under it";
#endif
  int64_t bytes = gc_allocated_bytes;
  gc_object* first = allocateSized(kGcLargestBlock);
  gc_object* second = allocateSized(kGcLargestBlock - 7);  // rounds up to the largest block
  EXPECT_EQ(first->sizeMark & kGcSizeMask, kGcLargestBlock);
  EXPECT_EQ(second->sizeMark & kGcSizeMask, kGcLargestBlock);
  EXPECT_EQ(gc_allocated_bytes, bytes + 2 * static_cast<int64_t>(kGcLargestBlock));
  EXPECT_GE(gc_peak_bytes, gc_allocated_bytes);
  CollectEverything();
  EXPECT_EQ(gc_allocated_bytes, bytes);
}

TEST_F(Collector, AllocationRoundsToMultipleOfEightAndCountsTheBlock) {
  struct Case {
    const char* name;
    int request;
    int expectedBlock;
  };
  static const Case kCases[] = {
      {"exact multiple", 24, 24},       {"one past a multiple", 25, 32},
      {"largest small request", 56, 56}, {"49 rounds into class 7", 49, 56},
      {"57 rounds to 64", 57, 64},      {"64 stays 64", 64, 64},
      {"large", 1001, 1008},
  };
  for (const Case& c : kCases) {
    int count = gc_object_count;
    int bytes = gc_allocated_bytes;
    gc_object* p = allocateSized(c.request);
    EXPECT_EQ(blockSize(p), c.expectedBlock) << c.name;
    EXPECT_EQ(gc_object_count, count + 1) << c.name;
    EXPECT_EQ(gc_allocated_bytes, bytes + c.expectedBlock) << c.name;
    EXPECT_GE(gc_peak_bytes, gc_allocated_bytes) << c.name;
    EXPECT_EQ(gc_all_objects, p) << c.name << ": a new object heads the chain";
    EXPECT_FALSE(IsMarked(p)) << c.name << ": every object is born unmarked";
  }
}

TEST_F(Collector, SmallBlocksGoToTheirFreeListAndLargeOnesDoNot) {
  struct Case {
    const char* name;
    int request;
    int freeList;  // -1: no free list takes the block
  };
  static const Case kCases[] = {
      {"24 bytes, list 3", 24, 3},
      {"49 bytes, list 7", 49, 7},
      {"56 bytes, list 7", 56, 7},
      {"57 bytes go to the system allocator", 57, -1},
      {"64 bytes go to the system allocator", 64, -1},
  };
  for (const Case& c : kCases) {
    gc_object* p = allocateSized(c.request);
    gc_object* heads[kGcFreeListCount];
    for (int i = 0; i < kGcFreeListCount; ++i) heads[i] = gc_free_lists[i];
    int bytes = gc_allocated_bytes;
    CollectEverything();
    EXPECT_EQ(gc_allocated_bytes, bytes - (c.request + 7) / 8 * 8) << c.name;
    for (int i = 0; i < kGcFreeListCount; ++i) {
      if (i == c.freeList) {
        EXPECT_EQ(gc_free_lists[i], p) << c.name;
        EXPECT_EQ(gc_free_lists[i]->chain, heads[i]) << c.name << ": pushed on the old head";
      } else {
        EXPECT_EQ(gc_free_lists[i], heads[i]) << c.name << ": list " << i << " untouched";
      }
    }
  }
}

TEST_F(Collector, ReleasedSmallBlocksAreReusedLastReleasedFirst) {
  gc_object* first = allocateSized(40);
  gc_object* second = allocateSized(40);
  CollectEverything();  // the sweep releases second (newest) first, then first
  EXPECT_EQ(gc_free_lists[5], first);
  EXPECT_EQ(allocateSized(40), first);
  EXPECT_EQ(allocateSized(40), second);
}

// --- Construction ---

// A holder whose constructor takes an object made in the same new-expression.
class Holder : public Object {
 public:
  explicit Holder(Object* part) : part(part) {}
  void mark_children() override { gc_shade(part); }
  gc_ptr<Object> part;
};

// A base that receives a part from its derived class's initialiser, and a most-derived class with
// no constructor of its own, so `new WithPart()` zeroes the object before the constructors run.
class PartBase : public Holder {
 public:
  PartBase() : Holder(new Tracked(7)) {}
};
class WithPart : public PartBase {
 public:
  int extra;
};

TEST_F(Collector, ObjectMadeInsideAnotherNewExpressionKeepsBothHeaders) {
  struct Case {
    const char* name;
    Holder* (*make)();
    int outerBlockSize;
  };
  // Regression: the outer block's header was taken from the inner allocation, so the outer
  // object's chain pointed at itself and its size was the inner one's.
  static const Case kCases[] = {
      {"argument of the constructor", [] { return new Holder(new Tracked(1)); },
       (static_cast<int>(sizeof(Holder)) + 7) / 8 * 8},
      {"base initialiser under a zeroing new", []() -> Holder* { return new WithPart(); },
       (static_cast<int>(sizeof(WithPart)) + 7) / 8 * 8},
  };
  for (const Case& c : kCases) {
    gc_object* oldHead = gc_all_objects;
    Holder* holder = c.make();
    gc_object* part = holder->part;
    EXPECT_EQ(gc_all_objects, part) << c.name << ": the part was allocated last";
    EXPECT_EQ(part->chain, holder) << c.name;
    EXPECT_EQ(holder->chain, oldHead) << c.name;
    EXPECT_EQ(blockSize(holder), c.outerBlockSize) << c.name;
    EXPECT_FALSE(IsMarked(holder)) << c.name;
    EXPECT_EQ(ChainLength(gc_object_count + 10), gc_object_count) << c.name;
  }
}

class ThrowsWhileConstructing : public Object {
 public:
  ThrowsWhileConstructing() : partMade(new Tracked(3)) { throw 42; }
  gc_ptr<Object> partMade;
};

TEST_F(Collector, BlockOfFailedConstructionLeavesTheChain) {
  int count = gc_object_count;
  int bytes = gc_allocated_bytes;
  EXPECT_THROW(new ThrowsWhileConstructing, int);
  EXPECT_EQ(gc_object_count, count + 1) << "only the part made before the throw is alive";
  EXPECT_EQ(gc_allocated_bytes, bytes + blockSize(gc_all_objects));
  EXPECT_EQ(ChainLength(gc_object_count + 10), gc_object_count) << "the chain holds live objects only";
  CollectEverything();
  EXPECT_TRUE(wasDestroyed(3));
  EXPECT_EQ(gc_object_count, count);
}

// Holders nested depth deep, each allocated before the next one's argument is evaluated: every
// level's block waits for its constructor at once.
Object* nestHolders(int depth) {
  return depth == 0 ? static_cast<Object*>(new Tracked(9)) : new Holder(nestHolders(depth - 1));
}

// Deeper than the eight waiting headers the collector once kept in a fixed ring: the zeroed outer
// block's entry was overwritten, and in a build without asserts its header stayed zero, cutting
// the chain of live objects there.
constexpr int kDeepNesting = 40;
class DeepPartBase : public Holder {
 public:
  DeepPartBase() : Holder(nestHolders(kDeepNesting)) {}
};
class DeepWithPart : public DeepPartBase {
 public:
  int extra;
};

TEST_F(Collector, ConstructionNestedWithoutBoundKeepsEveryHeader) {
  const int count = gc_object_count;
  gc_object* oldHead = gc_all_objects;
  Holder* outer = new DeepWithPart();
  EXPECT_EQ(blockSize(outer), (static_cast<int>(sizeof(DeepWithPart)) + 7) / 8 * 8);
  EXPECT_EQ(outer->chain, oldHead);
  EXPECT_EQ(gc_object_count, count + kDeepNesting + 2);
  EXPECT_EQ(ChainLength(gc_object_count + 10), gc_object_count) << "the chain holds them all";
  AddRoot(outer);
  CollectEverything();
  EXPECT_EQ(gc_object_count, count + kDeepNesting + 2) << "all reachable, all kept";
  EXPECT_FALSE(wasDestroyed(9));
}

// A constructor argument that throws after the outer block was allocated, and zeroed by the
// value-initialising new, and before its gc_object constructor ran: the block's header came back
// from nowhere, so unlinking it cut the chain and releasing it used a size of 0.
Object* throwingPart() {
  new Tracked(4);  // made before the throw: ordinary garbage
  throw 42;
}
class ThrowingPartBase : public Holder {
 public:
  ThrowingPartBase() : Holder(throwingPart()) {}
};
class ZeroedThrowingPart : public ThrowingPartBase {
 public:
  int extra;
};

TEST_F(Collector, ZeroedBlockAbandonedBeforeItsConstructorLeavesTheChainWhole) {
  const int count = gc_object_count;
  const int64_t bytes = gc_allocated_bytes;
  for (int round = 0; round < 3; ++round) {
    EXPECT_THROW(new ZeroedThrowingPart(), int) << "round " << round;
  }
  EXPECT_EQ(gc_object_count, count + 3) << "only the three parts made before the throws";
  EXPECT_EQ(gc_allocated_bytes, bytes + 3 * blockSize(gc_all_objects));
  EXPECT_EQ(ChainLength(gc_object_count + 10), gc_object_count) << "the chain holds live objects";
  // No waiting header was left behind: the next objects get theirs.
  Holder* next = new WithPart();
  EXPECT_EQ(blockSize(next), (static_cast<int>(sizeof(WithPart)) + 7) / 8 * 8);
  CollectEverything();
  EXPECT_TRUE(wasDestroyed(4));
  EXPECT_EQ(gc_object_count, count);
}

// --- Barrier and marking ---

TEST_F(Collector, ShadingCountsOnlyUnmarkedObjects) {
  Tracked* marked = new Tracked(1);
  gc_shade(marked);
  Tracked* unmarked = new Tracked(2);
  struct Case {
    const char* name;
    gc_object* target;
    int counted;
  };
  static const Case kCases[] = {
      {"null", nullptr, 0},
      {"already marked", marked, 0},
      {"unmarked", unmarked, 1},
      {"the same object again", unmarked, 0},
  };
  for (const Case& c : kCases) {
    int markedBefore = gc_marked_count;
    size_t grayBefore = gc_gray_stack.size();
    gc_shade(c.target);
    EXPECT_EQ(gc_marked_count, markedBefore + c.counted) << c.name;
    EXPECT_EQ(gc_gray_stack.size(), grayBefore + static_cast<size_t>(c.counted)) << c.name;
    if (c.counted == 1) {
      EXPECT_EQ(gc_gray_stack.back(), c.target) << c.name;
      EXPECT_TRUE(IsMarked(c.target)) << c.name;
    }
  }
}

TEST_F(Collector, FieldAssignmentShadesTheStoredValueButInitialisationDoesNot) {
  Tracked* inner = new Tracked(1);
  Tracked* outer = new Tracked(2, inner);
  EXPECT_FALSE(IsMarked(inner)) << "constructor initialisation needs no barrier";
  Tracked* other = new Tracked(3);
  outer->child = other;
  EXPECT_TRUE(IsMarked(other));
  EXPECT_EQ(gc_gray_stack.back(), other);
}

TEST_F(Collector, MarkNowScansAtOnceWithoutTheGrayStack) {
  Tracked* leaf = new Tracked(1);
  Tracked* top = new Tracked(2, leaf);
  int markedBefore = gc_marked_count;
  gc_mark_now(top);
  EXPECT_TRUE(IsMarked(top));
  EXPECT_EQ(gc_marked_count, markedBefore + 2) << "top itself, and leaf shaded by its scan";
  ASSERT_FALSE(gc_gray_stack.empty());
  EXPECT_EQ(gc_gray_stack.back(), leaf) << "top was scanned, not queued";
  gc_mark_now(top);
  EXPECT_EQ(gc_marked_count, markedBefore + 2) << "a marked object is neither counted nor scanned";
}

// --- Steps and budgets ---

TEST_F(Collector, StepBelowTenObjectsWithoutNewPeakDoesNothing) {
  struct Case {
    const char* name;
    int objects;
    bool sweeps;
  };
  static const Case kCases[] = {
      {"one object: budget 0", 1, false},
      {"nine objects: budget 0", 9, false},
      {"ten objects: budget 1, empty gray stack, so it sweeps", 10, true},
      {"25 objects: budget 2", 25, true},
  };
  for (const Case& c : kCases) {
    CollectEverything();
    destroyedIds.clear();
    for (int i = 0; i < c.objects; ++i) new Tracked(i);
    gc_last_peak = gc_peak_bytes;  // no new peak since the previous step
    int markBefore = gc_current_mark;
    gc_collect_step();
    EXPECT_EQ(gc_object_count, c.sweeps ? 0 : c.objects) << c.name;
    EXPECT_EQ(destroyedIds.size(), c.sweeps ? static_cast<size_t>(c.objects) : 0u) << c.name;
    EXPECT_EQ(gc_current_mark != markBefore, c.sweeps) << c.name << ": a sweep flips the mark sense";
  }
}

// root -> 1 -> 2 -> ... -> 20, plus five unreachable objects.
class CollectorWithChain : public Collector {
 protected:
  void SetUp() override {
    Collector::SetUp();
    Object* next = nullptr;
    for (int id = 20; id >= 1; --id) {
      Tracked* link = new Tracked(id, next);
      links.insert(links.begin(), link);
      next = link;
    }
    root = new Tracked(0, next);
    AddRoot(root);
    CollectEverything();  // root is now the whole gray stack
    for (int id = 100; id < 105; ++id) new Tracked(id);
    destroyedIds.clear();
  }
  Tracked* root = nullptr;
  std::vector<Tracked*> links;
};

TEST_F(CollectorWithChain, StepWithoutNewPeakMarksATenthOfTheLiveObjects) {
  ASSERT_EQ(gc_object_count, 26);
  ASSERT_EQ(gc_marked_count, 1);
  gc_last_peak = gc_peak_bytes;
  gc_collect_step();  // budget 26 / 10 = 2 newly marked objects
  EXPECT_EQ(gc_marked_count, 3);
  ASSERT_EQ(gc_gray_stack.size(), 1u);
  EXPECT_EQ(gc_gray_stack.back(), links[1]) << "root and link 1 scanned; link 2 shaded, not scanned";
  EXPECT_TRUE(destroyedIds.empty());
}

TEST_F(CollectorWithChain, FirstStepAfterANewPeakFinishesTheCycle) {
  gc_last_peak = 0;  // as at start-up
  gc_collect_step();
  EXPECT_EQ(gc_last_peak, gc_peak_bytes);
  EXPECT_EQ(destroyedIds, (std::vector<int>{104, 103, 102, 101, 100})) << "newest first";
  EXPECT_EQ(gc_object_count, 21);
  EXPECT_EQ(gc_marked_count, 1) << "reset, then the root shaded for the next cycle";
}

TEST_F(CollectorWithChain, ObjectStoredDuringACycleSurvivesItsSweepEvenIfOverwritten) {
  Tracked* stored = new Tracked(50);
  links[19]->child = stored;
  links[19]->child = nullptr;
  FinishCycle();
  EXPECT_FALSE(wasDestroyed(50)) << "shaded by the store, so marked in this cycle";
  FinishCycle();
  EXPECT_TRUE(wasDestroyed(50)) << "unreachable in the next cycle";
}

TEST_F(Collector, AfterASweepOnlyTheNonNullRootsAreMarkedAndGray) {
  Tracked* a = new Tracked(1, new Tracked(10));
  Tracked* b = new Tracked(2);
  struct Case {
    const char* name;
    std::vector<gc_object*> roots;
    std::vector<gc_object*> gray;
  };
  const Case kCases[] = {
      {"no roots", {}, {}},
      {"null roots are skipped", {a, nullptr, b}, {a, b}},
      {"a root listed twice is shaded once", {b, b}, {b}},
  };
  for (const Case& c : kCases) {
    testRoots = {a, b};
    gc_shade(a);  // the previous case may have left them unrooted in the current cycle
    gc_shade(b);
    CollectEverything();
    testRoots = c.roots;
    FinishCycle();
    EXPECT_EQ(gc_gray_stack, c.gray) << c.name;
    EXPECT_EQ(gc_marked_count, static_cast<int>(c.gray.size())) << c.name << ": reset before the roots";
    int liveUnmarked = 0;
    for (gc_object* p = gc_all_objects; p != nullptr; p = p->chain) {
      if (!IsMarked(p)) ++liveUnmarked;
    }
    EXPECT_EQ(liveUnmarked, gc_object_count - static_cast<int>(c.gray.size()))
        << c.name << ": every survivor but the roots is unmarked";
  }
}

TEST_F(Collector, SweepDestroysUnreachableObjectsNewestFirstAndKeepsTheRest) {
  Tracked* kept = nullptr;
  for (int id = 1; id <= 6; ++id) {
    Tracked* t = new Tracked(id);
    if (id == 3) kept = t;
  }
  AddRoot(kept);
  FinishCycle();
  EXPECT_EQ(destroyedIds, (std::vector<int>{6, 5, 4, 2, 1}));
  EXPECT_EQ(gc_all_objects, kept);
  EXPECT_EQ(gc_object_count, 1);
  EXPECT_EQ(gc_allocated_bytes, blockSize(kept));
}

}  // namespace
