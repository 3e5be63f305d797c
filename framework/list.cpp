// The framework's list: linking, unlinking, removal by value and the removal-tolerant walk.
#include "framework/list.h"

// Nodes come and go with the game's objects: they must take the collector's small blocks, which
// Append reuses in constant time.
static_assert(sizeof(qv_list_Node) < kGcSmallBlockLimit, "a node fits a small block");

// On an empty list next and prev are both the sentinel, so the two neighbour stores set both of
// its links to this node.
qv_list_Node* qv_list_Node::LinkBetween(qv_list_Node* next, qv_list_Node* prev, Object* value) {
  nextNode = next;
  prevNode = prev;
  next->prevNode = this;
  prev->nextNode = this;
  payload = value;
  return this;
}

bool qv_list_Node::IsLinked() const {
  // A node that was never linked has null links, so the null test must come before either
  // neighbour is read.
  return nextNode.get() != nullptr && nextNode->prevNode.get() == this &&
         prevNode->nextNode.get() == this;
}

int qv_list_Node::Unlink() {
  if (!IsLinked()) return 0;
  // With A, B and C appended and then RemoveAll called, B's neighbours still point at it and it
  // passes IsLinked; its generation 0 against the head's 1 keeps the count at 0 instead of -1.
  if (countedBy != nullptr && countedBy->listGeneration == generation) countedBy->count -= 1;
  nextNode->prevNode = prevNode;
  prevNode->nextNode = nextNode;
  return 0;
}

void qv_list_Node::mark_children() {
  gc_shade(nextNode);
  gc_shade(prevNode);
  gc_shade(payload);
}

void qv_list_HeadNode::mark_children() { qv_list_Node::mark_children(); }

qv_list_List::qv_list_List() {
  qv_list_HeadNode* head = new qv_list_HeadNode;
  // A ring of one node, so that Append and Enumerate need no case for the empty list.
  head->nextNode = head;
  head->prevNode = head;
  sentinel = head;
}

qv_list_Node* qv_list_List::Append(Object* value) {
  qv_list_Node* node = new qv_list_Node;
  node->countedBy = sentinel.get();
  node->generation = sentinel->listGeneration;
  sentinel->count += 1;
  return node->LinkBetween(sentinel.get(), sentinel->prevNode, value);
}

int qv_list_List::RemoveAll() {
  sentinel->nextNode = sentinel.get();
  sentinel->prevNode = sentinel.get();
  sentinel->count = 0;
  sentinel->listGeneration += 1;
  return 0;
}

qv_list_Enumerator* qv_list_List::Enumerate() {
  qv_list_Enumerator* walk = new qv_list_Enumerator;
  walk->sourceList = this;
  // Nothing is copied: a node appended before NextValue takes the last value is still visited, a
  // later one is not.
  walk->cursorNode = sentinel->nextNode;
  return walk;
}

bool qv_list_List::ValuesMatch(Object* a, Object* b) { return a == b; }

int qv_list_List::RemoveMatching(Object* value) {
  qv_list_Node* node = sentinel->nextNode;
  // The loop below tests at its end, so without this return an empty list would compare the
  // sentinel's null payload with value.
  if (node == sentinel.get()) return 0;
  do {
    qv_list_Node* successor = node->nextNode;
    if (ValuesMatch(node->payload, value)) node->Unlink();
    node = successor;
  } while (node != sentinel.get());
  return 0;
}

int qv_list_List::RemoveValue(Object* value) { return RemoveMatching(value); }

void qv_list_List::mark_children() { gc_shade(sentinel); }

// If the cursor is at B in A, B, C and B then C are unlinked, C's prevNode is A, so the cursor
// moves to C; the sentinel's prevNode is A too, so it moves on to the sentinel and the walk ends.
bool qv_list_Enumerator::HasMore() {
  while (cursorNode->nextNode->prevNode.get() != cursorNode.get()) cursorNode = cursorNode->nextNode;
  return cursorNode.get() != sourceList->sentinel.get();
}

Object* qv_list_Enumerator::NextValue() {
  Object* value = cursorNode->payload;
  // From the sentinel this step would wrap round to the first node.
  cursorNode = cursorNode->nextNode;
  return value;
}

void qv_list_Enumerator::mark_children() {
  gc_shade(sourceList);
  gc_shade(cursorNode);
}
