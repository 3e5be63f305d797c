// Object and gxtkObject: the bases of every framework, game and host class, with identity equality
// and an identity order.
#pragma once

#include "runtime/collector.h"

class Object : public gc_object {
 public:
  // 1 when other is this very object, else 0.
  virtual int Equals(Object* other);
  // An identity order: the sign of this object's address minus other's, the difference itself
  // when it fits in an int.
  virtual int Compare(Object* other);
};

// The base of the host classes; adds nothing.
class gxtkObject : public Object {};
