// Object: identity equality and order.
#include "runtime/object.h"

#include <climits>
#include <cstdint>

int Object::Equals(Object* other) { return other == this ? 1 : 0; }

int Object::Compare(Object* other) {
  // Addresses differ by more than an int holds on 64-bit machines; clamping keeps the sign, so the
  // order stays an order.
  intptr_t difference = reinterpret_cast<intptr_t>(this) - reinterpret_cast<intptr_t>(other);
  if (difference > INT_MAX) return INT_MAX;
  if (difference < INT_MIN) return INT_MIN;
  return static_cast<int>(difference);
}
