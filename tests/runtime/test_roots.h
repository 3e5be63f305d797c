// Roots for runtime-only tests, and whole collections for tests that need a known collector state.
#pragma once

#include "runtime/collector.h"

#include <vector>

// MarkTestRoots shades each entry, in order. Null entries are allowed.
extern std::vector<gc_object*> testRoots;

// The test programs' root marker, registered with the collector before any test runs.
void MarkTestRoots();

// Adds a root the way a store into a root does: shaded first, so it is marked in the current cycle.
void AddRoot(gc_object* root);

// Runs one step with a full budget (as after a new memory peak), which always ends in a sweep when
// any object is alive: the current cycle finishes and the next one begins from the roots.
void FinishCycle();

// Finishes two cycles: afterwards only objects reachable from testRoots are alive, nothing is
// marked but the non-null roots, and they are the whole gray stack. In a collector check build
// the freed blocks then leave the quarantine, oldest first, as a shipped build's sweep hands them
// back.
void CollectEverything();

// The number of objects on the chain of live objects, counting at most limit of them (so a chain
// that loops back on itself still ends).
int ChainLength(int limit);

// True when block is on the chain of live objects.
bool OnChain(const gc_object* block);

// True when p's mark bit says marked in the current cycle.
bool IsMarked(const gc_object* p);
