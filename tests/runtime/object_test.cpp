// Object: identity equality and the identity order.
#include "runtime/object.h"

#include <gtest/gtest.h>

namespace {

TEST(Object, EqualsIsIdentity) {
  Object* a = new Object;
  Object* b = new Object;
  struct Case {
    const char* name;
    Object* self;
    Object* other;
    int expected;
  };
  const Case kCases[] = {
      {"itself", a, a, 1},
      {"another object of the same class", a, b, 0},
      {"null", a, nullptr, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.self->Equals(c.other), c.expected) << c.name;
}

TEST(Object, CompareOrdersByAddress) {
  Object* a = new Object;
  Object* b = new Object;
  // The allocator may place either block first, so the two are sorted by address before the
  // checks.
  Object* low = a < b ? a : b;
  Object* high = a < b ? b : a;
  // Distinct objects are held only to the sign of Compare, not its size; 0 is the answer for an
  // object against itself.
  EXPECT_EQ(a->Compare(a), 0);
  EXPECT_LT(low->Compare(high), 0);
  EXPECT_GT(high->Compare(low), 0);
}

}  // namespace
