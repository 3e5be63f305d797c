// qv_list_ArrayList<T>: a growable, collected list of references to T (a class derived from
// Object), with a count, indexed get and set, append, insert, removal and clear.
//
// Use:
//   gc_ptr<qv_list_ArrayList<Rock>> rocks;      // a field of your application; shade it in
//                                               // mark_children: the list shades its elements
//   rocks = new qv_list_ArrayList<Rock>;
//   rocks->Append(new Rock);
//   rocks->Insert(0, new Rock);                 // 0 .. Count()
//   Rock* first = rocks->Get(0);                // 0 .. Count() - 1
//   rocks->Set(1, new Rock);
//   for (int i = rocks->Count() - 1; i >= 0; --i) {   // the walk that may remove
//     if (rocks->Get(i)->dead) rocks->RemoveAt(i);
//   }
//   rocks->RemoveValue(first);                  // every element that is that very object
//   rocks->Clear();
//
// Walking while removing: walk backwards by index. RemoveAt(i) moves only the elements after i,
// which a backward walk has already visited, so removing the current element, or any element after
// it, neither skips nor repeats one. Elements appended during such a walk are not visited. A
// forward walk that removes must not advance past the index it removed (i stays, the next element
// moved into it). After Clear, or a removal before the current index, a walk must start again or
// stop: its index no longer names the element it meant.
//
// The collector: the list is one collected object and its elements lie in an Array<T*> block, which
// the list shades in mark_children and which marks its elements. Every store of an element goes
// through the array's Set, which shades the stored value (the write barrier), so the programmer
// shades only the list. Moving elements inside the block (insert, remove) needs no barrier: each
// was already stored in it. Removed and cleared slots are set to null, so a removed element is
// freed once nothing else refers to it.
//
// Growth: the block holds Capacity() elements and doubles when an append or insert finds it full
// (4 first); the old block is left to the collector. Nothing shrinks. A capacity the collector
// cannot hold ends the process with "Out of memory", as any array does.
//
// Errors: an index outside the range of an operation is a runtime error naming the operation, the
// index and the valid range, for instance "List index out of range: Get(5) on a list of 3 elements
// (valid: 0 to 2)".
//
// Values match by identity (IndexOf, RemoveValue), as in qv_list_List; null is a value like any
// other.
#pragma once

#include "runtime/array.h"
#include "runtime/object.h"

#include <cstdint>
#include <type_traits>

// Raises the runtime error for an index outside 0 .. last in operation (Get, Set, Insert,
// RemoveAt) on a list of count elements. Does not return.
[[noreturn]] void qv_list_RaiseIndexError(const char* operation, int index, int count, int last);

template <class T>
class qv_list_ArrayList : public Object {
  static_assert(std::is_base_of_v<Object, T>, "an ArrayList holds collected objects (Object)");

 public:
  // The first block's capacity: a list that holds anything holds a few.
  static constexpr int kFirstCapacity = 4;

  // An empty list with room for capacity elements (none when capacity is 0 or less).
  explicit qv_list_ArrayList(int capacity = 0) : items(capacity < 0 ? 0 : capacity) {}

  int Count() const { return count; }
  int Capacity() const { return items.Length(); }

  // The element at index, 0 .. Count() - 1.
  T* Get(int index) const {
    checkIndex("Get", index, count - 1);
    return items.Get(index);
  }
  // Replaces the element at index, 0 .. Count() - 1.
  void Set(int index, T* value) {
    checkIndex("Set", index, count - 1);
    items.Set(index, value);
  }

  // Adds value at the end.
  void Append(T* value) {
    if (count == items.Length())
      grow();
    items.Set(count, value);
    count += 1;
  }
  // Adds value at index, 0 .. Count(); the elements from index on move one place up.
  void Insert(int index, T* value) {
    checkIndex("Insert", index, count);
    if (count == items.Length())
      grow();
    T** elements = items.Data();
    for (int i = count; i > index; --i)
      elements[i] = elements[i - 1];
    items.Set(index, value);
    count += 1;
  }
  // Removes the element at index, 0 .. Count() - 1, and returns it; the elements after it move one
  // place down.
  T* RemoveAt(int index) {
    checkIndex("RemoveAt", index, count - 1);
    T** elements = items.Data();
    T* removed = elements[index];
    for (int i = index + 1; i < count; ++i)
      elements[i - 1] = elements[i];
    count -= 1;
    elements[count] = nullptr;
    return removed;
  }
  // Removes every element that is value itself, keeping the order of the rest, in one pass.
  // Returns how many went.
  int RemoveValue(T* value) {
    T** elements = items.Data();
    int kept = 0;
    for (int i = 0; i < count; ++i) {
      if (elements[i] != value)
        elements[kept++] = elements[i];
    }
    const int removed = count - kept;
    for (int i = kept; i < count; ++i)
      elements[i] = nullptr;
    count = kept;
    return removed;
  }
  // The first index holding value itself, or -1.
  int IndexOf(T* value) const {
    T** elements = items.Data();
    for (int i = 0; i < count; ++i) {
      if (elements[i] == value)
        return i;
    }
    return -1;
  }
  // Removes every element; the capacity stays.
  void Clear() {
    T** elements = items.Data();
    for (int i = 0; i < count; ++i)
      elements[i] = nullptr;
    count = 0;
  }

  // Shades the block; the block marks the elements.
  void mark_children() override { gc_shade(items); }

 private:
  void checkIndex(const char* operation, int index, int last) const {
    if (index < 0 || index > last)
      qv_list_RaiseIndexError(operation, index, count, last);
  }

  // A block of twice the capacity (kFirstCapacity at first) with the elements copied in. The new
  // block is unmarked and its elements are stored without the barrier: assigning it to items
  // shades it, and its scan marks them.
  void grow() {
    const int64_t doubled = items.Length() == 0 ? kFirstCapacity : int64_t{items.Length()} * 2;
    Array<T*> larger(doubled > INT32_MAX ? INT32_MAX : static_cast<int>(doubled));
    T** from = items.Data();
    T** to = larger.Data();
    for (int i = 0; i < count; ++i)
      to[i] = from[i];
    items = larger;
  }

  Array<T*> items;  // Capacity() slots: the elements, then nulls
  int count = 0;
};
