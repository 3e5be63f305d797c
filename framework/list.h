// The framework's list: a circular doubly linked list of object references around a sentinel node,
// and an enumerator that keeps walking while nodes are removed under it.
//
// Use:
//   qv_list_List* blocks = new qv_list_List;
//   blocks->Append(block);
//   qv_list_Enumerator* walk = blocks->Enumerate();
//   while (walk->HasMore()) {
//     Object* value = walk->NextValue();
//     if (...) blocks->RemoveValue(value);   // safe: the walk has already moved past it
//   }
//   int left = blocks->Count();              // kept as nodes come and go: O(1)
//
// Values match by identity only. There is no indexed access (framework/array_list.h has it). All
// four classes are collected objects; every reference store goes through gc_ptr, so it shades.
//
// The count is kept by the list's head node, because a node unlinked on its own (Node::Unlink)
// must lower it and a node reaches its head node, not its list. Each node remembers the head node
// and the head node's generation when it was appended; RemoveAll starts a new generation, so a
// node it left behind no longer counts when it is unlinked later. Unlinking a node that is no
// longer linked changes nothing (joining its old neighbours again would tear the ring).
#pragma once

#include "runtime/object.h"

class qv_list_HeadNode;
class qv_list_Enumerator;

// One linked value. Invariant while linked: nextNode->prevNode == this and
// prevNode->nextNode == this. Unlinking changes the neighbours only: an unlinked node keeps the two
// links it had, which still lead forward to the list, and a node is never linked again.
class qv_list_Node : public Object {
 public:
  // The head node's generation when this node was appended: the node counts while they agree.
  // First, so that it fills the header's padding and a node stays within a 56-byte block.
  unsigned generation = 0;
  gc_ptr<qv_list_Node> nextNode;  // toward the end; the last node's is the sentinel
  gc_ptr<qv_list_Node> prevNode;  // toward the start; the first node's is the sentinel
  gc_ptr<Object> payload;         // the stored reference; may be null
  // The head node of the list that appended this node, whose count it lowers when unlinked; null
  // for a head node and a node linked by hand. Not traced: the head node is always reachable from
  // this node through nextNode (unlinked nodes still lead forward to it), so it outlives the node.
  qv_list_HeadNode* countedBy = nullptr;

  // Links this node between prev and next holding value. Stores, in order: nextNode, prevNode,
  // next->prevNode, prev->nextNode, payload. Returns this node.
  qv_list_Node* LinkBetween(qv_list_Node* next, qv_list_Node* prev, Object* value);

  // True while both neighbours point back at this node.
  bool IsLinked() const;

  // Joins the neighbours to each other and lowers its list's count; this node's own fields stay
  // as they are. A node no longer linked is left alone. Returns 0.
  virtual int Unlink();

  // Shades nextNode, prevNode and payload, in that order.
  void mark_children() override;
};

// A list's own head node. Its payload stays null. It keeps the list's count (see the top).
class qv_list_HeadNode : public qv_list_Node {
 public:
  int count = 0;              // nodes appended in this generation and still linked
  unsigned listGeneration = 0;  // raised by RemoveAll; wraps after 2^32 calls
  void mark_children() override;
};

class qv_list_List : public Object {
 public:
  // Created with the list and never replaced; the list is empty when sentinel->nextNode is
  // sentinel itself.
  gc_ptr<qv_list_HeadNode> sentinel;

  qv_list_List();

  // Links a new node holding value before the sentinel and returns it.
  virtual qv_list_Node* Append(Object* value);
  // Points the sentinel at itself both ways; the former nodes keep their links and no longer
  // count. Returns 0.
  virtual int RemoveAll();
  // A new enumerator whose cursor is the first node (the sentinel when the list is empty).
  virtual qv_list_Enumerator* Enumerate();
  // Identity: true when a and b are the same object (or both null).
  virtual bool ValuesMatch(Object* a, Object* b);
  // Unlinks, in list order, every node whose payload matches value. Returns 0.
  virtual int RemoveMatching(Object* value);
  // RemoveMatching through its virtual slot. Returns 0.
  virtual int RemoveValue(Object* value);

  // The number of values in the list, kept by Append, RemoveAll and every unlink: O(1).
  int Count() const { return sentinel->count; }

  // Shades sentinel.
  void mark_children() override;
};

class qv_list_Enumerator : public Object {
 public:
  gc_ptr<qv_list_List> sourceList;  // the list being walked
  gc_ptr<qv_list_Node> cursorNode;  // whose payload NextValue returns next; the sentinel at the end

  // First moves the cursor forward past nodes that have been unlinked; then true unless the cursor
  // is at the sentinel.
  virtual bool HasMore();
  // The cursor's payload; the cursor moves to the next node. Call HasMore first: this checks
  // neither for unlinked nodes nor for the end.
  virtual Object* NextValue();

  // Shades sourceList and cursorNode, in that order.
  void mark_children() override;
};
