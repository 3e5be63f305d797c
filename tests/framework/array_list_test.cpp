// qv_list_ArrayList: the operations, growth, index errors, the backward walk that removes, and the
// collector: elements survive whole cycles without the programmer shading them, stores made after
// the list was scanned survive the sweep, and removed elements and old blocks are reclaimed.
#include "framework/array_list.h"

#include "framework/framework_roots.h"
#include "host/input.h"
#include "host/program_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// An element with an id; counts its destructions.
class Rock : public Object {
 public:
  explicit Rock(int id) : id(id) {}
  ~Rock() override { destroyed.push_back(id); }
  int id;
  static std::vector<int> destroyed;
};
std::vector<int> Rock::destroyed;

using Rocks = qv_list_ArrayList<Rock>;

// The list reached from a framework root, as an application's field reaches it: the input device
// is a root, and this one shades the list too.
class ListHolder : public gxtkInput {
 public:
  gc_ptr<Rocks> rocks;
  void mark_children() override {
    gxtkInput::mark_children();
    gc_shade(rocks);
  }
};

std::vector<int> idsOf(Rocks* list) {
  std::vector<int> ids;
  for (int i = 0; i < list->Count(); ++i)
    ids.push_back(list->Get(i) == nullptr ? -1 : list->Get(i)->id);
  return ids;
}

// One step with a full budget: the current cycle marks everything reachable and sweeps.
void finishCycle() {
  gc_last_peak = 0;
  gc_collect_step();
}

// Two whole cycles: afterwards only what the roots reach is alive.
void collectEverything() {
  finishCycle();
  finishCycle();
}

// Scans every gray object, as the steps of a cycle do, without sweeping: afterwards the list and
// its block are scanned (black), and a store that did not shade would leave an unmarked object
// that only they refer to.
void scanEverythingGray() {
  while (!gc_gray_stack.empty()) {
    gc_object* p = gc_gray_stack.back();
    gc_gray_stack.pop_back();
    p->mark_children();
  }
}

bool isMarked(const gc_object* p) {
  return static_cast<int>(p->sizeMark & kGcMarkBit) == gc_current_mark;
}

class ArrayListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFrameworkGlobals();
    collectEverything();  // earlier tests' garbage goes before counting
    holder = new ListHolder;
    inputDevice = holder;
    holder->rocks = new Rocks;
    Rock::destroyed.clear();
  }
  void TearDown() override {
    InitFrameworkGlobals();
    collectEverything();
  }

  Rocks* rocks() { return holder->rocks; }
  // Appends rocks with the ids first .. first + n - 1.
  void appendRocks(int first, int n) {
    for (int id = first; id < first + n; ++id)
      rocks()->Append(new Rock(id));
  }

  ListHolder* holder = nullptr;
};

// --- Operations ---

TEST_F(ArrayListTest, OperationsKeepOrderAndCount) {
  struct Case {
    const char* name;
    void (*run)(Rocks* list,
                std::vector<Rock*>& r);  // r[i] has id i, for i = 0..9; list holds 0..3
    std::vector<int> expected;
  };
  static const Case kCases[] = {
      // Adding
      {"append at the end",
       [](Rocks* l, std::vector<Rock*>& r) { l->Append(r[9]); },
       {0, 1, 2, 3, 9}},
      {"append null", [](Rocks* l, std::vector<Rock*>&) { l->Append(nullptr); }, {0, 1, 2, 3, -1}},
      {"insert at the front",
       [](Rocks* l, std::vector<Rock*>& r) { l->Insert(0, r[9]); },
       {9, 0, 1, 2, 3}},
      {"insert in the middle",
       [](Rocks* l, std::vector<Rock*>& r) { l->Insert(2, r[9]); },
       {0, 1, 9, 2, 3}},
      {"insert at Count() appends",
       [](Rocks* l, std::vector<Rock*>& r) { l->Insert(4, r[9]); },
       {0, 1, 2, 3, 9}},
      {"set replaces", [](Rocks* l, std::vector<Rock*>& r) { l->Set(1, r[9]); }, {0, 9, 2, 3}},
      // Removing
      {"remove the first", [](Rocks* l, std::vector<Rock*>&) { l->RemoveAt(0); }, {1, 2, 3}},
      {"remove in the middle", [](Rocks* l, std::vector<Rock*>&) { l->RemoveAt(2); }, {0, 1, 3}},
      {"remove the last", [](Rocks* l, std::vector<Rock*>&) { l->RemoveAt(3); }, {0, 1, 2}},
      {"remove a value stored twice takes both",
       [](Rocks* l, std::vector<Rock*>& r) {
         l->Insert(0, r[2]);
         EXPECT_EQ(l->RemoveValue(r[2]), 2);
       },
       {0, 1, 3}},
      {"remove a value not held changes nothing",
       [](Rocks* l, std::vector<Rock*>& r) { EXPECT_EQ(l->RemoveValue(r[9]), 0); },
       {0, 1, 2, 3}},
      {"clear", [](Rocks* l, std::vector<Rock*>&) { l->Clear(); }, {}},
      {"clear, then append",
       [](Rocks* l, std::vector<Rock*>& r) {
         l->Clear();
         l->Append(r[9]);
       },
       {9}},
  };
  for (const Case& c : kCases) {
    std::vector<Rock*> r;
    for (int id = 0; id < 10; ++id)
      r.push_back(new Rock(id));
    Rocks* list = new Rocks;
    for (int id = 0; id < 4; ++id)
      list->Append(r[static_cast<size_t>(id)]);
    c.run(list, r);
    EXPECT_EQ(idsOf(list), c.expected) << c.name;
    EXPECT_EQ(list->Count(), static_cast<int>(c.expected.size())) << c.name;
  }
}

TEST_F(ArrayListTest, RemoveAtReturnsTheElementAndIndexOfFindsByIdentity) {
  appendRocks(0, 3);
  Rock* second = rocks()->Get(1);
  EXPECT_EQ(rocks()->IndexOf(second), 1);
  EXPECT_EQ(rocks()->IndexOf(nullptr), -1);
  EXPECT_EQ(rocks()->RemoveAt(1), second);
  EXPECT_EQ(rocks()->IndexOf(second), -1);
}

TEST_F(ArrayListTest, CapacityDoublesFromFourAndKeepsTheElements) {
  struct Case {
    int appended;
    int capacity;
  };
  static const Case kCases[] = {{0, 0}, {1, 4},  {4, 4},   {5, 8},
                                {8, 8}, {9, 16}, {17, 32}, {100, 128}};
  for (const Case& c : kCases) {
    Rocks* list = new Rocks;
    std::vector<int> expected;
    for (int id = 0; id < c.appended; ++id) {
      list->Append(new Rock(id));
      expected.push_back(id);
    }
    EXPECT_EQ(list->Capacity(), c.capacity) << c.appended << " appended";
    EXPECT_EQ(idsOf(list), expected) << c.appended << " appended";
  }
  Rocks* sized = new Rocks(10);
  EXPECT_EQ(sized->Capacity(), 10);
  EXPECT_EQ(sized->Count(), 0);
  EXPECT_EQ((new Rocks(-3))->Capacity(), 0) << "a negative capacity is none";
}

// --- Index errors ---

TEST_F(ArrayListTest, IndexOutsideItsRangeIsARuntimeErrorThatSaysWhy) {
  struct Case {
    int count;  // elements in the list
    void (*run)(Rocks* list);
    const char* message;
  };
  static const Case kCases[] = {
      {3, [](Rocks* l) { l->Get(3); },
       "List index out of range: Get(3) on a list of 3 elements (valid: 0 to 2)"},
      {3, [](Rocks* l) { l->Get(-1); },
       "List index out of range: Get(-1) on a list of 3 elements (valid: 0 to 2)"},
      {1, [](Rocks* l) { l->Set(1, nullptr); },
       "List index out of range: Set(1) on a list of 1 element (valid: 0 to 0)"},
      {3, [](Rocks* l) { l->Insert(4, nullptr); },
       "List index out of range: Insert(4) on a list of 3 elements (valid: 0 to 3)"},
      {0, [](Rocks* l) { l->Insert(-1, nullptr); },
       "List index out of range: Insert(-1) on a list of 0 elements (valid: 0 to 0)"},
      {2, [](Rocks* l) { l->RemoveAt(2); },
       "List index out of range: RemoveAt(2) on a list of 2 elements (valid: 0 to 1)"},
      {0, [](Rocks* l) { l->Get(0); },
       "List index out of range: Get(0) on an empty list (no index is valid)"},
      {0, [](Rocks* l) { l->RemoveAt(0); },
       "List index out of range: RemoveAt(0) on an empty list (no index is valid)"},
      {2, [](Rocks* l) { l->Get(-2147483647 - 1); },
       "List index out of range: Get(-2147483648) on a list of 2 elements (valid: 0 to 1)"},
  };
  for (const Case& c : kCases) {
    Rocks* list = new Rocks;
    for (int id = 0; id < c.count; ++id)
      list->Append(new Rock(id));
    std::vector<int> before = idsOf(list);
    std::string message;
    try {
      c.run(list);
    } catch (const char* raised) {
      message = raised;
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(idsOf(list), before) << c.message << ": a failed operation changes nothing";
  }
}

// --- The walk that removes ---

TEST_F(ArrayListTest, BackwardWalkVisitsEveryElementOnceWhileRemoving) {
  struct Case {
    const char* name;
    // Called at each visited index; may remove or append. Ids 0..5 are in the list.
    void (*atVisit)(Rocks* list, int index);
    std::vector<int> visited;
    std::vector<int> remaining;
  };
  static const Case kCases[] = {
      {"removing nothing", [](Rocks*, int) {}, {5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5}},
      {"removing every odd one as it is visited",
       [](Rocks* l, int i) {
         if (l->Get(i)->id % 2 == 1)
           l->RemoveAt(i);
       },
       {5, 4, 3, 2, 1, 0},
       {0, 2, 4}},
      {"removing every one as it is visited",
       [](Rocks* l, int i) { l->RemoveAt(i); },
       {5, 4, 3, 2, 1, 0},
       {}},
      {"removing the current one and every one after it",
       [](Rocks* l, int i) {
         if (l->Get(i)->id == 3) {
           while (l->Count() > i)
             l->RemoveAt(l->Count() - 1);
         }
       },
       {5, 4, 3, 2, 1, 0},
       {0, 1, 2}},
      {"appending during the walk: not visited, kept",
       [](Rocks* l, int i) {
         if (l->Get(i)->id == 4)
           l->Append(new Rock(10));
       },
       {5, 4, 3, 2, 1, 0},
       {0, 1, 2, 3, 4, 5, 10}},
  };
  for (const Case& c : kCases) {
    Rocks* list = new Rocks;
    for (int id = 0; id < 6; ++id)
      list->Append(new Rock(id));
    std::vector<int> visited;
    for (int i = list->Count() - 1; i >= 0; --i) {
      visited.push_back(list->Get(i)->id);
      c.atVisit(list, i);
    }
    EXPECT_EQ(visited, c.visited) << c.name;
    EXPECT_EQ(idsOf(list), c.remaining) << c.name;
  }
}

// --- The collector ---

TEST_F(ArrayListTest, ElementsSurviveCyclesAndRemovedOnesAreReclaimed) {
  struct Case {
    const char* name;
    void (*run)(Rocks* list);  // the list holds ids 0..9
    std::vector<int> remaining;
  };
  static const Case kCases[] = {
      {"nothing removed", [](Rocks*) {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"RemoveAt", [](Rocks* l) { l->RemoveAt(4); }, {0, 1, 2, 3, 5, 6, 7, 8, 9}},
      {"RemoveAt the last", [](Rocks* l) { l->RemoveAt(9); }, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"RemoveValue", [](Rocks* l) { l->RemoveValue(l->Get(0)); }, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"Set over an element",
       [](Rocks* l) { l->Set(2, new Rock(20)); },
       {0, 1, 20, 3, 4, 5, 6, 7, 8, 9}},
      {"Clear", [](Rocks* l) { l->Clear(); }, {}},
      {"backward walk removing the even ones",
       [](Rocks* l) {
         for (int i = l->Count() - 1; i >= 0; --i) {
           if (l->Get(i)->id % 2 == 0)
             l->RemoveAt(i);
         }
       },
       {1, 3, 5, 7, 9}},
  };
  for (const Case& c : kCases) {
    holder->rocks = new Rocks;
    appendRocks(0, 10);  // grows through blocks of 4, 8 and 16
    collectEverything();
    Rock::destroyed.clear();
    const int liveBefore = gc_object_count;
    c.run(rocks());
    collectEverything();
    collectEverything();  // once more: nothing alive may go on a later cycle either
    ASSERT_EQ(idsOf(rocks()), c.remaining) << c.name << ": the elements left are alive and intact";
    std::vector<int> expectedGone;
    for (int id = 0; id < 10; ++id) {
      if (std::find(c.remaining.begin(), c.remaining.end(), id) == c.remaining.end()) {
        expectedGone.push_back(id);
      }
    }
    std::sort(Rock::destroyed.begin(), Rock::destroyed.end());
    EXPECT_EQ(Rock::destroyed, expectedGone) << c.name << ": every removed element, and only they";
    const int added =
        static_cast<int>(c.remaining.size()) - (10 - static_cast<int>(expectedGone.size()));
    EXPECT_EQ(gc_object_count, liveBefore - static_cast<int>(expectedGone.size()) + added)
        << c.name;
  }
}

TEST_F(ArrayListTest, OldBlocksAreLeftToTheCollector) {
  const int liveBefore = gc_object_count;  // the holder, the list and its first (empty) block
  appendRocks(0, 17);                      // blocks of 4, 8, 16 and 32
  collectEverything();
  EXPECT_EQ(gc_object_count, liveBefore - 1 + 17 + 1) << "17 rocks and the one block of 32 remain";
  EXPECT_EQ(rocks()->Capacity(), 32);
  EXPECT_TRUE(Rock::destroyed.empty());
}

TEST_F(ArrayListTest, StoresAfterTheListWasScannedSurviveTheSweep) {
  struct Case {
    const char* name;
    int before;                      // elements appended before the cycle
    void (*store)(Rocks*, Rock* r);  // stores r into the scanned list
  };
  static const Case kCases[] = {
      {"Append with room", 2, [](Rocks* l, Rock* r) { l->Append(r); }},
      {"Append that grows the block", 4, [](Rocks* l, Rock* r) { l->Append(r); }},
      {"Insert at the front", 2, [](Rocks* l, Rock* r) { l->Insert(0, r); }},
      {"Insert that grows the block", 4, [](Rocks* l, Rock* r) { l->Insert(1, r); }},
      {"Set", 2, [](Rocks* l, Rock* r) { l->Set(1, r); }},
  };
  for (const Case& c : kCases) {
    holder->rocks = new Rocks;
    appendRocks(0, c.before);
    collectEverything();
    Rock::destroyed.clear();
    // A new cycle has begun from the roots; scan everything so the list and its block are black.
    scanEverythingGray();
    ASSERT_TRUE(isMarked(rocks())) << c.name;
    Rock* late = new Rock(99);  // unmarked; only the list will refer to it
    c.store(rocks(), late);
    EXPECT_TRUE(isMarked(late)) << c.name << ": the store shaded it";
    finishCycle();
    EXPECT_EQ(std::find(Rock::destroyed.begin(), Rock::destroyed.end(), 99), Rock::destroyed.end())
        << c.name << ": swept while the list held it";
    EXPECT_NE(rocks()->IndexOf(late), -1) << c.name;
    collectEverything();
    EXPECT_EQ(late->id, 99) << c.name;
  }
}

}  // namespace
