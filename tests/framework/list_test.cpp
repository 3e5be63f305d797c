// Linked list: appending, removal by identity, the removal-tolerant walk, RemoveAll, the shading of
// every store and the marking order.
#include "framework/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A payload with an id to read walks back by.
class Value : public Object {
 public:
  explicit Value(int id) : id(id) {}
  int id;
};

// A payload equal to every other by Equals: removal must still go by identity.
class EqualToAll : public Value {
 public:
  using Value::Value;
  int Equals(Object*) override { return 1; }
};

// A payload that is not null is cast without a check, so lists read through this helper may hold
// nothing but Value objects. Because -1 stands for null, no value should be given that id.
int idOf(Object* value) {
  return value == nullptr ? -1 : static_cast<Value*>(value)->id;
}

// Ids of the values a fresh walk returns; -1 for null.
std::vector<int> walkIds(qv_list_List* list) {
  std::vector<int> ids;
  qv_list_Enumerator* walk = list->Enumerate();
  // HasMore has to come before NextValue, since it is the call that moves the cursor past unlinked
  // nodes. The enumerator is a new one, so other walks over the same list keep their cursors.
  while (walk->HasMore())
    ids.push_back(idOf(walk->NextValue()));
  return ids;
}

// True when the ring from the sentinel is consistent both ways: every node's neighbours point back.
bool ringIsConsistent(qv_list_List* list) {
  qv_list_Node* sentinel = list->sentinel;
  qv_list_Node* node = sentinel;
  int steps = 0;
  // The body runs before the condition so that the sentinel itself is checked. For an empty list
  // that is the whole check, as the sentinel is then its own neighbour.
  do {
    if (node->nextNode->prevNode.get() != node || node->prevNode->nextNode.get() != node)
      return false;
    node = node->nextNode;
  } while (node != sentinel && ++steps < 10000);
  // The loop gives up after 10000 moves, so links that never lead back to the sentinel give false
  // instead of hanging the test. A list of 10000 or more nodes would give false too.
  return node == sentinel;
}

// Ends the current collection cycle with `keep` shaded, so they survive it and are all unmarked
// afterwards: the next stores show exactly what they shade. Returns the size of the gray stack
// after the step (the framework roots that are set, if any), for grayAddedSince.
size_t startFreshCycleKeeping(std::initializer_list<gc_object*> keep) {
  // Pointers in a test's locals do not keep objects alive through the step below. What the test
  // still needs must be listed here or be reachable from something listed; a list, for example,
  // brings its nodes and their payloads along.
  for (gc_object* p : keep)
    gc_shade(p);
  gc_last_peak = 0;  // full budget: the step finishes the cycle
  gc_collect_step();
  return gc_gray_stack.size();
}

// The objects shaded since the gray stack had `base` entries, in order.
std::vector<gc_object*> grayAddedSince(size_t base) {
  // This holds only while the stack has grown since `base` was taken. A collection step in between
  // scans the gray objects, so the old index would no longer mark the start of the new ones.
  return std::vector<gc_object*>(gc_gray_stack.begin() + static_cast<std::ptrdiff_t>(base),
                                 gc_gray_stack.end());
}

bool isMarked(const gc_object* p) {
  // Whether a set or a clear bit means marked depends on gc_current_mark, so the bit is compared
  // with it rather than tested for being non-zero.
  return static_cast<int>(p->sizeMark & kGcMarkBit) == gc_current_mark;
}

// --- Appending and removing ---

TEST(List, AppendLinksBeforeTheSentinelAndReturnsTheNode) {
  qv_list_List* list = new qv_list_List;
  EXPECT_EQ(list->sentinel->nextNode.get(), list->sentinel.get()) << "a new list is empty";
  EXPECT_EQ(list->sentinel->prevNode.get(), list->sentinel.get());
  EXPECT_EQ(list->sentinel->payload.get(), nullptr);
  Value* first = new Value(1);
  qv_list_Node* node = list->Append(first);
  EXPECT_EQ(node->payload.get(), first);
  EXPECT_EQ(list->sentinel->nextNode.get(), node);
  // Null is a valid payload and gets a node of its own, so a null returned by a walk does not mean
  // that the walk is over.
  qv_list_Node* second = list->Append(nullptr);
  EXPECT_EQ(second->payload.get(), nullptr);
  EXPECT_EQ(second->prevNode.get(), node);
  EXPECT_EQ(second->nextNode.get(), list->sentinel.get());
  EXPECT_EQ(walkIds(list), (std::vector<int>{1, -1}));
  EXPECT_TRUE(ringIsConsistent(list));
}

TEST(List, RemoveValueUnlinksEveryNodeHoldingThatVeryObject) {
  struct Case {
    const char* name;
    std::vector<int> appended;  // ids; -1 appends null; the same id appends the same object
    int removed;                // id to remove; -1: null; 99: an object not in the list
    std::vector<int> remaining;
  };
  static const Case kCases[] = {
      {"a value stored twice goes twice", {1, 2, 1, 3}, 1, {2, 3}},
      {"null removes every null payload", {-1, 1, -1, 2, -1}, -1, {1, 2}},
      {"the first node", {1, 2, 3}, 1, {2, 3}},
      {"the last node", {1, 2, 3}, 3, {1, 2}},
      {"the only node", {4}, 4, {}},
      {"every node", {5, 5, 5}, 5, {}},
      {"a value not in the list", {1, 2}, 99, {1, 2}},
      {"an empty list", {}, 1, {}},
  };
  for (const Case& c : kCases) {
    qv_list_List* list = new qv_list_List;
    std::vector<Value*> objects(100, nullptr);
    // One object is made for each id up to 99, so an id repeated in `appended` appends the same
    // pointer again. Object 99 exists but is in no list, which makes it the value that is not
    // found.
    for (int id = 0; id < 100; ++id)
      objects[static_cast<size_t>(id)] = new Value(id);
    for (int id : c.appended)
      list->Append(id < 0 ? nullptr : objects[static_cast<size_t>(id)]);
    // The result is 0 in every case, whether three nodes go or none, so it cannot be used to tell
    // if something was removed.
    EXPECT_EQ(list->RemoveValue(c.removed < 0 ? nullptr : objects[static_cast<size_t>(c.removed)]),
              0)
        << c.name;
    EXPECT_EQ(walkIds(list), c.remaining) << c.name;
    EXPECT_TRUE(ringIsConsistent(list)) << c.name;
  }
}

TEST(List, ValuesMatchByIdentityOnly) {
  qv_list_List* list = new qv_list_List;
  EqualToAll* a = new EqualToAll(1);
  EqualToAll* b = new EqualToAll(2);
  list->Append(a);
  list->Append(b);
  EXPECT_TRUE(list->ValuesMatch(a, a));
  // Equals would return 1 for this pair, so a false here shows that the pointers are what is
  // compared.
  EXPECT_FALSE(list->ValuesMatch(a, b));
  EXPECT_TRUE(list->ValuesMatch(nullptr, nullptr));
  list->RemoveValue(a);
  EXPECT_EQ(walkIds(list), (std::vector<int>{2})) << "b equals a by Equals but is another object";
}

// A list that records the calls its virtual slots receive.
class RecordingList : public qv_list_List {
 public:
  bool ValuesMatch(Object* a, Object* b) override {
    matchCalls.push_back({idOf(a), idOf(b)});
    // The call is recorded and then passed on to the base class, so removal works as in a plain
    // list and the remaining values can be checked as well.
    return qv_list_List::ValuesMatch(a, b);
  }
  int RemoveMatching(Object* value) override {
    removeMatchingCalls.push_back(idOf(value));
    return qv_list_List::RemoveMatching(value);
  }
  // Each entry is a pair of ids in argument order: the node's payload, then the value being
  // removed.
  std::vector<std::vector<int>> matchCalls;
  std::vector<int> removeMatchingCalls;
};

TEST(List, RemovalGoesThroughTheVirtualSlotsPayloadFirstInListOrder) {
  RecordingList* list = new RecordingList;
  Value* one = new Value(1);
  Value* two = new Value(2);
  list->RemoveValue(one);
  EXPECT_EQ(list->removeMatchingCalls, (std::vector<int>{1}));
  EXPECT_TRUE(list->matchCalls.empty()) << "an empty list asks nothing";
  list->Append(two);
  list->Append(one);
  list->Append(two);
  list->RemoveValue(two);
  // The list is 2, 1, 2 and the value sought is 2. The middle pair {1, 2} shows that the payload
  // comes first, and the third pair shows that the search goes on after a match.
  EXPECT_EQ(list->matchCalls, (std::vector<std::vector<int>>{{2, 2}, {1, 2}, {2, 2}}));
  EXPECT_EQ(walkIds(list), (std::vector<int>{1}));
}

TEST(List, UnlinkJoinsTheNeighboursAndKeepsTheNodesOwnLinks) {
  qv_list_List* list = new qv_list_List;
  qv_list_Node* a = list->Append(new Value(1));
  qv_list_Node* b = list->Append(new Value(2));
  qv_list_Node* c = list->Append(new Value(3));
  EXPECT_EQ(b->Unlink(), 0);
  EXPECT_EQ(a->nextNode.get(), c);
  EXPECT_EQ(c->prevNode.get(), a);
  // A walk whose cursor stands on b depends on this link to find its way back into the list after
  // b is gone.
  EXPECT_EQ(b->nextNode.get(), c) << "the unlinked node still leads forward";
  EXPECT_EQ(b->prevNode.get(), a);
  EXPECT_EQ(idOf(b->payload), 2);
  EXPECT_TRUE(ringIsConsistent(list));
}

// --- Walking while removing ---

struct Walk {
  qv_list_List* list;
  std::vector<Value*> values;  // values[i] has id i
  std::vector<qv_list_Node*> nodes;
  qv_list_Enumerator* walk;
};

TEST(List, WalkToleratesRemovalAndAppendingOnTheWay) {
  struct Case {
    const char* name;
    int afterVisits;          // the action runs once this many values have been returned
    // A plain function pointer takes only lambdas without captures, so an action reaches the list,
    // values and nodes through its Walk argument.
    void (*action)(Walk& w);  // may unlink nodes or append values 10 and up
    std::vector<int> visited;
  };
  static const Case kCases[] = {
      {"removing the value just returned",
       2,
       [](Walk& w) { w.list->RemoveValue(w.values[1]); },
       {0, 1, 2, 3, 4}},
      {"removing the node under the cursor skips it",
       2,
       [](Walk& w) { w.nodes[2]->Unlink(); },
       {0, 1, 3, 4}},
      {"removing the cursor node and the next one skips both",
       2,
       [](Walk& w) {
         // After two visits the cursor is on node 2. Node 2 still leads to 3, because 3 was linked
         // when 2 was taken out, and 3 leads to 4, so the walk passes through two unlinked nodes
         // before it returns 4.
         w.nodes[2]->Unlink();
         w.nodes[3]->Unlink();
       },
       {0, 1, 4}},
      {"removing them in the other order",
       2,
       [](Walk& w) {
         // Here node 3 goes first, which joins 2 directly to 4. The cursor on 2 then needs a
         // single move to reach 4, and the visited values are the same as in the other order.
         w.nodes[3]->Unlink();
         w.nodes[2]->Unlink();
       },
       {0, 1, 4}},
      {"removing every node left ends the walk",
       2,
       [](Walk& w) {
         // Each unlinked node still leads forward, so the cursor goes from 2 through 3 and 4 to
         // the sentinel, where the walk ends.
         for (int i = 2; i < 5; ++i)
           w.nodes[static_cast<size_t>(i)]->Unlink();
       },
       {0, 1}},
      {"removing a node ahead of the cursor",
       1,
       [](Walk& w) { w.nodes[3]->Unlink(); },
       {0, 1, 2, 4}},
      {"a value appended during the walk is visited",
       3,
       [](Walk& w) { w.list->Append(new Value(10)); },
       {0, 1, 2, 3, 4, 10}},
      {"a value appended after the walk reached its end is not",
       5,
       [](Walk& w) { w.list->Append(new Value(10)); },
       {0, 1, 2, 3, 4}},
      {"RemoveAll during the walk: the old nodes lead on, the last one is seen as unlinked",
       1,
       [](Walk& w) { w.list->RemoveAll(); },
       {0, 1, 2, 3}},
  };
  for (const Case& c : kCases) {
    Walk w{new qv_list_List, {}, {}, nullptr};
    for (int id = 0; id < 5; ++id) {
      w.values.push_back(new Value(id));
      w.nodes.push_back(w.list->Append(w.values.back()));
    }
    // Enumerate puts the cursor on the first node at once, so it has to follow the appends. On a
    // list that is still empty the cursor would be on the sentinel and the walk would already be
    // over.
    w.walk = w.list->Enumerate();
    std::vector<int> visited;
    int visits = 0;
    bool acted = false;
    for (;;) {
      // The action runs between NextValue and the next HasMore. NextValue has already moved the
      // cursor on, so after two visits it is node 2, not node 1, that lies under the cursor. After
      // five visits the cursor is on the sentinel, and a node appended then lands behind it.
      if (visits == c.afterVisits && !acted) {
        c.action(w);
        acted = true;
      }
      if (!w.walk->HasMore())
        break;
      visited.push_back(idOf(w.walk->NextValue()));
      ++visits;
    }
    // If the walk ended before `afterVisits` values were returned, the action would not have run
    // and the case would prove nothing about it.
    EXPECT_TRUE(acted) << c.name;
    EXPECT_EQ(visited, c.visited) << c.name;
  }
}

TEST(List, RemoveAllEmptiesTheListButLeavesEarlierNodesAndWalksAlone) {
  qv_list_List* list = new qv_list_List;
  qv_list_Node* first = list->Append(new Value(1));
  qv_list_Node* second = list->Append(new Value(2));
  qv_list_Enumerator* earlier = list->Enumerate();
  EXPECT_EQ(list->RemoveAll(), 0);
  EXPECT_EQ(walkIds(list), std::vector<int>{});
  EXPECT_TRUE(ringIsConsistent(list));
  EXPECT_EQ(first->nextNode.get(), second);
  EXPECT_EQ(second->prevNode.get(), first);
  // The last old node still leads to the sentinel, so a walk left among the old nodes can come to
  // an end, although the sentinel no longer points back at that node.
  EXPECT_EQ(second->nextNode.get(), list->sentinel.get());
  EXPECT_EQ(earlier->cursorNode.get(), first);
  list->Append(new Value(3));
  EXPECT_EQ(walkIds(list), (std::vector<int>{3}));
}

TEST(List, EmptyListWalkEndsAtOnce) {
  qv_list_List* list = new qv_list_List;
  qv_list_Enumerator* walk = list->Enumerate();
  EXPECT_EQ(walk->sourceList.get(), list);
  EXPECT_EQ(walk->cursorNode.get(), list->sentinel.get());
  EXPECT_FALSE(walk->HasMore());
}

// --- Barrier and marking ---

TEST(List, EveryStoreShadesTheStoredReference) {
  struct Objects {
    qv_list_List* list;
    qv_list_Node* sentinel;
    qv_list_Node* a;
    qv_list_Node* b;
    qv_list_Node* c;
    Value* value;
    qv_list_Enumerator* walk;
  };
  struct Case {
    const char* name;
    void (*prepare)(Objects& o);  // before the fresh cycle; may be null
    // Runs the operation; returns the objects it is expected to shade, in order.
    std::vector<gc_object*> (*run)(Objects& o);
  };
  static const Case kCases[] = {
      {"Append: next, previous, the neighbours' links to the node, then the payload", nullptr,
       [](Objects& o) -> std::vector<gc_object*> {
         // The new node is stored in two places, as c's next and as the sentinel's previous, but
         // it is expected once: an object that is already marked is not pushed again.
         qv_list_Node* node = o.list->Append(o.value);
         return {o.sentinel, o.c, node, o.value};
       }},
      {"Unlink: the neighbours into each other", nullptr,
       [](Objects& o) -> std::vector<gc_object*> {
         // The order of the result tells the order of the stores: first a into c's prevNode, then
         // c into a's nextNode.
         o.b->Unlink();
         return {o.a, o.c};
       }},
      {"RemoveAll: the sentinel into itself", nullptr,
       [](Objects& o) -> std::vector<gc_object*> {
         o.list->RemoveAll();
         return {o.sentinel};
       }},
      {"Enumerate: the list and the first node", nullptr,
       [](Objects& o) -> std::vector<gc_object*> {
         o.list->Enumerate();
         return {o.list, o.a};
       }},
      {"NextValue: the next node", nullptr,
       [](Objects& o) -> std::vector<gc_object*> {
         o.walk->NextValue();
         return {o.b};
       }},
      {"HasMore past unlinked nodes: each node it moves to",
       [](Objects& o) {
         // Unlink shades objects too, so it runs before the fresh cycle, where its shading cannot
         // mix with that of HasMore. Both nodes survive the cycle because the walk's cursor is on
         // a, which leads to b and on to c.
         o.a->Unlink();
         o.b->Unlink();
       },
       [](Objects& o) -> std::vector<gc_object*> {
         // The cursor goes from a to b to c. It is stored at each move, so b is shaded although it
         // is unlinked and the walk does not stop there.
         o.walk->HasMore();
         return {o.b, o.c};
       }},
  };
  for (const Case& c : kCases) {
    Objects o;
    o.list = new qv_list_List;
    o.sentinel = o.list->sentinel;
    o.a = o.list->Append(new Value(1));
    o.b = o.list->Append(new Value(2));
    o.c = o.list->Append(new Value(3));
    o.value = new Value(9);
    o.walk = o.list->Enumerate();
    if (c.prepare != nullptr)
      c.prepare(o);
    // The value is in no list yet and the list does not refer to its enumerators, so both have to
    // be kept by name. The base is taken after `prepare`, which leaves its shading out of the
    // comparison.
    size_t base = startFreshCycleKeeping({o.list, o.value, o.walk});
    // A sentinel that was still marked would not be pushed by a store, and the expected sequences
    // would then fail for a reason unrelated to the operation.
    ASSERT_FALSE(isMarked(o.sentinel)) << c.name;
    // The operation runs in a statement of its own because the order in which the arguments of the
    // check below are evaluated is not fixed; the stack must be read after the stores.
    std::vector<gc_object*> expected = c.run(o);
    EXPECT_EQ(grayAddedSince(base), expected) << c.name;
  }
}

TEST(List, NewListShadesItsHeadNode) {
  size_t base = startFreshCycleKeeping({});
  qv_list_List* list = new qv_list_List;
  EXPECT_EQ(grayAddedSince(base), (std::vector<gc_object*>{list->sentinel.get()}));
  EXPECT_FALSE(isMarked(list)) << "the list itself is born unmarked";
}

TEST(List, MarkChildrenShadesFieldsInOrder) {
  struct Case {
    const char* name;
    gc_object* (*scanned)(qv_list_List* list, Value* value);
    std::vector<gc_object*> (*expected)(qv_list_List* list, Value* value);
  };
  // The list holds one node with `value`; the enumerator's cursor is on that node.
  static const Case kCases[] = {
      {"list: sentinel", [](qv_list_List* l, Value*) -> gc_object* { return l; },
       [](qv_list_List* l, Value*) -> std::vector<gc_object*> { return {l->sentinel.get()}; }},
      {"node: next, previous, payload",
       [](qv_list_List* l, Value*) -> gc_object* { return l->sentinel->nextNode.get(); },
       [](qv_list_List* l, Value* v) -> std::vector<gc_object*> {
         return {l->sentinel.get(), v};  // next and previous are both the sentinel
       }},
      {"head node: next, previous, payload",
       [](qv_list_List* l, Value*) -> gc_object* { return l->sentinel.get(); },
       [](qv_list_List* l, Value*) -> std::vector<gc_object*> {
         // With one node in the list, next and previous are that same node, which is pushed once,
         // and the head's null payload adds nothing.
         return {l->sentinel->nextNode.get()};
       }},
  };
  for (const Case& c : kCases) {
    qv_list_List* list = new qv_list_List;
    Value* value = new Value(1);
    list->Append(value);
    // Keeping the list is enough here: marking reaches the sentinel, the node and the value
    // through it.
    size_t base = startFreshCycleKeeping({list});
    c.scanned(list, value)->mark_children();
    EXPECT_EQ(grayAddedSince(base), c.expected(list, value)) << c.name;
  }
}

TEST(List, NodeAndEnumeratorShadeInFieldOrder) {
  qv_list_List* list = new qv_list_List;
  qv_list_Node* a = list->Append(new Value(1));
  qv_list_Node* b = list->Append(new Value(2));
  qv_list_Node* c = list->Append(new Value(3));
  qv_list_Enumerator* walk = list->Enumerate();
  walk->NextValue();  // cursor on b
  size_t base = startFreshCycleKeeping({list, walk});
  // b is the middle node because its next, previous and payload are three different objects, so
  // the order of all three fields can be seen.
  b->mark_children();
  EXPECT_EQ(grayAddedSince(base), (std::vector<gc_object*>{c, a, b->payload.get()}))
      << "next, previous, payload";

  // The gray objects are scanned by this step; the next cycle starts with all of them unmarked.
  base = startFreshCycleKeeping({list, walk});
  walk->mark_children();
  EXPECT_EQ(grayAddedSince(base), (std::vector<gc_object*>{list, b})) << "source list, cursor";
}

}  // namespace

// --- The count ---

namespace count_cases {

// Five values 0..4 appended; nodes[i] holds values[i].
struct Five {
  qv_list_List* list;
  std::vector<Value*> values;
  std::vector<qv_list_Node*> nodes;
};

}  // namespace count_cases

TEST(List, CountIsExactUnderEveryOperation) {
  using count_cases::Five;
  struct Case {
    const char* name;
    void (*run)(Five& f);
    int count;
  };
  static const Case kCases[] = {
      {"five appended", [](Five&) {}, 5},
      {"RemoveValue of one", [](Five& f) { f.list->RemoveValue(f.values[2]); }, 4},
      {"RemoveValue of a value stored three times",
       [](Five& f) {
         // With the first append, value 1 is now held by three nodes. Removing it takes all three
         // away: 5 + 2 - 3 = 4.
         f.list->Append(f.values[1]);
         f.list->Append(f.values[1]);
         f.list->RemoveValue(f.values[1]);
       },
       4},
      {"RemoveValue of a value not held", [](Five& f) { f.list->RemoveValue(nullptr); }, 5},
      {"RemoveMatching", [](Five& f) { f.list->RemoveMatching(f.values[0]); }, 4},
      {"Unlink of a node on its own", [](Five& f) { f.nodes[3]->Unlink(); }, 4},
      {"Unlink of the same node twice",
       [](Five& f) {
         f.nodes[3]->Unlink();
         // The second call must find that the node is already out of the ring. Lowering the count
         // again would give 3.
         f.nodes[3]->Unlink();
       },
       4},
      {"RemoveValue after the node was unlinked",
       [](Five& f) {
         f.nodes[3]->Unlink();
         // The unlinked node still holds value 3, but the search covers only nodes in the ring, so
         // it finds nothing and the count drops once.
         f.list->RemoveValue(f.values[3]);
       },
       4},
      {"RemoveAll", [](Five& f) { f.list->RemoveAll(); }, 0},
      {"RemoveAll, then appending",
       [](Five& f) {
         f.list->RemoveAll();
         f.list->Append(f.values[0]);
       },
       1},
      {"unlinking nodes RemoveAll left behind changes nothing",
       [](Five& f) {
         f.list->RemoveAll();
         f.list->Append(f.values[0]);
         // The old first and last nodes still point at the sentinel, which is now part of a ring
         // with one new node. Joining their neighbours again would write into that ring and could
         // cut the new node off.
         for (qv_list_Node* node : f.nodes)
           node->Unlink();  // the middle ones still point at each other
       },
       1},
      {"a walk that removes every value it returns",
       [](Five& f) {
         qv_list_Enumerator* walk = f.list->Enumerate();
         // NextValue moves the cursor on before it returns, so the node that RemoveValue takes out
         // is already behind the walk.
         while (walk->HasMore())
           f.list->RemoveValue(walk->NextValue());
       },
       0},
  };
  for (const Case& c : kCases) {
    Five f{new qv_list_List, {}, {}};
    EXPECT_EQ(f.list->Count(), 0) << "a new list";
    for (int id = 0; id < 5; ++id) {
      f.values.push_back(new Value(id));
      f.nodes.push_back(f.list->Append(f.values.back()));
    }
    c.run(f);
    EXPECT_EQ(f.list->Count(), c.count) << c.name;
    // The count is compared with a fresh walk as well as with the table, so a count that drifts
    // from the nodes really linked is noticed.
    EXPECT_EQ(static_cast<int>(walkIds(f.list).size()), c.count)
        << c.name << ": the count is what a walk sees";
    EXPECT_TRUE(ringIsConsistent(f.list)) << c.name;
  }
}

// Unlinking a node that is no longer linked used to join its old neighbours again: with the node
// after it unlinked first, the sentinel's prevNode then pointed at a node outside the ring.
TEST(List, UnlinkingAnUnlinkedNodeAgainLeavesTheRingWhole) {
  qv_list_List* list = new qv_list_List;
  list->Append(new Value(0));
  qv_list_Node* middle = list->Append(new Value(1));
  qv_list_Node* last = list->Append(new Value(2));
  last->Unlink();
  middle->Unlink();
  // At this point last still has middle as its previous node and the sentinel as its next, while
  // the ring holds just the sentinel and node 0. The call must leave both of those alone.
  last->Unlink();
  // The check in both directions matters here. If the sentinel's prevNode were set to middle, node
  // 0 would still lead to the sentinel and the forward walk below would still give 0 alone.
  EXPECT_TRUE(ringIsConsistent(list));
  EXPECT_EQ(walkIds(list), (std::vector<int>{0}));
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->sentinel->prevNode->nextNode.get(), list->sentinel.get());
}
