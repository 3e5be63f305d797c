// Array<T>: fixed-length typed arrays whose storage block, Array<T>::Rep, is a collected object.
//
// Use:
//   Array<float> stack(192);          // 192 zeros, one collected block
//   stack[0] = 1.0f;                  // numbers and characters: plain element access
//   Array<Frame*> frames(3);
//   frames.Set(0, new Frame);         // references: Set shades the stored value (write barrier)
//   field = frames;                   // assigning an Array shades its block; initialising does not
//
// A negative length makes an empty array; a length whose block the collector cannot hold ends the
// process with "Out of memory".
//
// An Array value is one pointer to its block; copies share the block. Indexes are not checked:
// callers keep them in 0 .. Length() - 1. The length never changes; a field that needs another
// length receives a new array.
#pragma once

#include "runtime/collector.h"
#include "runtime/memory.h"

#include <cstring>
#include <new>
#include <type_traits>

template <class T>
constexpr bool kArrayHoldsReferences =
    std::is_pointer_v<T> && std::is_base_of_v<gc_object, std::remove_pointer_t<T>>;

template <class T>
class Array {
 public:
  class Rep : public gc_object {
   public:
    int elementCount;

    T* Elements() { return reinterpret_cast<T*>(this + 1); }

    // A reference array marks its elements at once, in index order, without the gray stack.
    void mark_children() override {
      if constexpr (kArrayHoldsReferences<T>) {
        T* elements = Elements();
        for (int i = 0; i < elementCount; ++i) gc_mark_now(elements[i]);
      }
    }

    // A block for n elements. The byte count is measured in size_t against the collector's
    // largest block before anything is allocated: a negative n, or one whose block could not be
    // held, ends the process with "Out of memory".
    static Rep* Create(int n) {
      static_assert(sizeof(Rep) % alignof(T) == 0, "elements follow the header unpadded");
      void* block = gc_allocate(BlockBytesOrDie(sizeof(Rep), sizeof(T), n, kGcLargestBlock));
      Rep* rep = ::new (block) Rep(n);
      return rep;
    }

   private:
    explicit Rep(int n) : elementCount(n) {
      if (n > 0)
        std::memset(static_cast<void*>(Elements()), 0, sizeof(T) * static_cast<size_t>(n));
    }
  };

  // An empty array: a block of its own with no elements.
  Array() : rep_(Rep::Create(0)) {}
  explicit Array(int n) : rep_(Rep::Create(n < 0 ? 0 : n)) {}
  Array(const Array& other) = default;
  Array& operator=(const Array& other) {
    gc_shade(other.rep_);
    rep_ = other.rep_;
    return *this;
  }

  // Check builds stop at a block the collector has freed (runtime/collector_check.h).
  int Length() const {
    gc_check_live(rep_);
    return rep_->elementCount;
  }
  T* Data() const {
    gc_check_live(rep_);
    return rep_->Elements();
  }
  Rep* Block() const { return rep_; }

  T Get(int i) const {
    gc_check_live(rep_);
    return rep_->Elements()[i];
  }
  void Set(int i, T value) {
    gc_check_live(rep_);
    if constexpr (kArrayHoldsReferences<T>) gc_shade(value);
    rep_->Elements()[i] = value;
  }

  // Element access for numbers and characters; reference arrays store through Set.
  template <class U = T, std::enable_if_t<!kArrayHoldsReferences<U>, int> = 0>
  U& operator[](int i) const {
    gc_check_live(rep_);
    return rep_->Elements()[i];
  }

 private:
  Rep* rep_;
};

template <class T>
inline void gc_shade(const Array<T>& array) {
  gc_shade(array.Block());
}
