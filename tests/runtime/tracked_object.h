// Tracked: a collected object for the runtime's tests, with one traced field, that records its
// destruction, so a test can tell which objects a collection freed.
#pragma once

#include "runtime/collector.h"
#include "runtime/object.h"

#include <algorithm>
#include <vector>

// Ids of Tracked objects in the order their destructors ran; each test clears it when it starts.
inline std::vector<int> destroyedIds;

class Tracked : public Object {
 public:
  explicit Tracked(int id, Object* child = nullptr) : id(id), child(child) {}
  ~Tracked() override { destroyedIds.push_back(id); }
  void mark_children() override { gc_shade(child); }

  int id;
  gc_ptr<Object> child;
};

inline bool wasDestroyed(int id) {
  return std::find(destroyedIds.begin(), destroyedIds.end(), id) != destroyedIds.end();
}
