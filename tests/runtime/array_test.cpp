// Arrays: blocks of their own, zeroed elements, the element barrier and index-order marking.
#include "runtime/array.h"

#include "runtime/object.h"
#include "tests/runtime/test_roots.h"
#include "tests/runtime/tracked_object.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

// A collected owner of an array field.
class Shelf : public Object {
 public:
  explicit Shelf(int n) : items(n) {}
  // Shading the block is enough to keep the elements alive, since the block's own mark_children
  // visits them.
  void mark_children() override { gc_shade(items); }
  Array<Tracked*> items;
};

class ArrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Roots go first so that whatever an earlier test left is garbage for the collection. The ids
    // are cleared last because that collection may itself record destroyed objects.
    testRoots.clear();
    CollectEverything();
    destroyedIds.clear();
  }
  void TearDown() override {
    testRoots.clear();
    CollectEverything();
  }
};

TEST_F(ArrayTest, EmptyArraysAreSeparateRealBlocks) {
  int count = gc_object_count;
  Array<float> first;
  Array<float> second(0);
  EXPECT_EQ(first.Length(), 0);
  EXPECT_EQ(second.Length(), 0);
  EXPECT_NE(first.Block(), second.Block());
  // Each empty array adds an object of its own to the count; one shared empty block would not
  // raise it by two.
  EXPECT_EQ(gc_object_count, count + 2);
}

// A negative length is an empty array, never a block of a wrapped size.
TEST_F(ArrayTest, NegativeLengthsMakeEmptyArrays) {
  static const int kLengths[] = {-1, -7, INT_MIN};
  for (int length : kLengths) {
    int64_t bytes = gc_allocated_bytes;
    Array<double> array(length);
    EXPECT_EQ(array.Length(), 0) << length;
    // The growth is exactly the header, so no element space was added or subtracted: a length of
    // -1 taken at face value would ask for 8 bytes less than the header.
    EXPECT_EQ(gc_allocated_bytes - bytes, static_cast<int64_t>(sizeof(Array<double>::Rep)))
        << length;
  }
}

TEST_F(ArrayTest, NewArraysReadZeroAtEveryIndex) {
  struct Case {
    const char* name;
    int length;
  };
  static const Case kCases[] = {{"one element", 1}, {"odd length", 7}, {"a matrix stack", 192}};
  for (const Case& c : kCases) {
    // Reuse blocks that held other values, so zeroing is what makes them read zero.
    for (int round = 0; round < 2; ++round) {
      Array<float> numbers(c.length);
      Array<Tracked*> references(c.length);
      Array<char> text(c.length);
      ASSERT_EQ(numbers.Length(), c.length) << c.name;
      for (int i = 0; i < c.length; ++i) {
        EXPECT_EQ(numbers[i], 0.0f) << c.name << " index " << i;
        EXPECT_EQ(references.Get(i), nullptr) << c.name << " index " << i;
        EXPECT_EQ(text[i], 0) << c.name << " index " << i;
        // Leaves nonzero contents behind for the second round. The references stay null, as the
        // loop only reads them.
        numbers[i] = 9.0f;
        text[i] = 'x';
      }
      // These arrays are not roots, so their blocks are freed here although the handles are still
      // in scope; nothing reads them afterwards.
      CollectEverything();
    }
  }
}

TEST_F(ArrayTest, CopiesShareTheBlock) {
  Array<float> a(3);
  Array<float> b = a;
  b[1] = 2.5f;
  EXPECT_EQ(a[1], 2.5f);
  EXPECT_EQ(a.Block(), b.Block());
}

TEST_F(ArrayTest, SetShadesTheStoredReference) {
  Array<Tracked*> items(2);
  Tracked* item = new Tracked(1);
  ASSERT_FALSE(IsMarked(item));
  // The store has to shade: if the array had already been scanned in this cycle, an unmarked item
  // would be swept while still referenced.
  items.Set(1, item);
  EXPECT_TRUE(IsMarked(item));
  EXPECT_EQ(gc_gray_stack.back(), item);
  EXPECT_EQ(items.Get(1), item);
}

TEST_F(ArrayTest, AssigningAnArrayFieldShadesItsBlock) {
  Shelf* shelf = new Shelf(1);
  EXPECT_FALSE(IsMarked(shelf->items.Block())) << "constructor initialisation needs no barrier";
  Array<Tracked*> replacement(4);
  shelf->items = replacement;
  EXPECT_TRUE(IsMarked(replacement.Block()));
  EXPECT_EQ(shelf->items.Block(), replacement.Block());
}

TEST_F(ArrayTest, MarkingVisitsElementsInIndexOrderAndScansThemAtOnce) {
  Tracked* child = new Tracked(10);
  Tracked* first = new Tracked(1, child);
  Tracked* secondChild = new Tracked(20);
  Tracked* second = new Tracked(2, secondChild);
  Tracked* marked = new Tracked(3, new Tracked(30));
  // Index 1 stays null and index 4 repeats index 0, so the scan meets a gap and a duplicate.
  Array<Tracked*> items(5);
  items.Set(0, first);
  items.Set(2, second);
  items.Set(3, marked);
  items.Set(4, first);
  // A fresh cycle in which the array is being scanned and `marked` has been scanned already;
  // nothing else is marked and nothing is gray.
  AddRoot(items.Block());
  // Also clears the marks that the Set calls above left on the elements, leaving only the root
  // array shaded.
  CollectEverything();
  ASSERT_EQ(gc_gray_stack, (std::vector<gc_object*>{items.Block()}));
  gc_gray_stack.clear();
  gc_mark_now(marked);
  // Scanning `marked` queued its child 30; dropping it leaves the stack to show only what the
  // array's scan adds.
  gc_gray_stack.clear();

  int markedBefore = gc_marked_count;
  // Index 0 marks 1 and 10, index 2 marks 2 and 20; the null at 1, the marked element at 3 and the
  // repeat at 4 add nothing, which gives 4.
  items.Block()->mark_children();
  EXPECT_EQ(gc_marked_count, markedBefore + 4)
      << "first, second and the children their scans shade";
  EXPECT_TRUE(IsMarked(first));
  EXPECT_TRUE(IsMarked(second));
  EXPECT_EQ(gc_gray_stack, (std::vector<gc_object*>{child, secondChild}))
      << "elements are scanned at once in index order; only what their scans shade is queued; "
         "the element already marked is not scanned again, so its child is not queued";
}

TEST_F(ArrayTest, MarkingAnArrayOfNullsCountsNothing) {
  Array<Tracked*> items(6);
  int markedBefore = gc_marked_count;
  size_t grayBefore = gc_gray_stack.size();
  items.Block()->mark_children();
  EXPECT_EQ(gc_marked_count, markedBefore);
  EXPECT_EQ(gc_gray_stack.size(), grayBefore);
}

TEST_F(ArrayTest, ElementsLiveAsLongAsTheirArrayIsReachable) {
  Shelf* shelf = new Shelf(3);
  AddRoot(shelf);
  shelf->items.Set(0, new Tracked(1, new Tracked(11)));
  shelf->items.Set(2, new Tracked(2));
  new Tracked(99);
  CollectEverything();
  EXPECT_EQ(destroyedIds, (std::vector<int>{99}));
  // Removes the only path to 1 and, through it, to 11, while 2 stays reachable from index 2.
  shelf->items.Set(0, nullptr);
  CollectEverything();
  // The 99 is left from the first collection. The outer new allocates before its argument is
  // evaluated, so 11 has the newer block and goes before 1.
  EXPECT_EQ(destroyedIds, (std::vector<int>{99, 11, 1})) << "newest first";
}

}  // namespace
