// The root scan for runtime-only test programs: the framework is not linked, so the collector's
// roots are the ones a test registers here.
#include "tests/runtime/test_roots.h"

std::vector<gc_object*> testRoots;

void MarkFrameworkGlobals() {
  for (gc_object* root : testRoots) gc_shade(root);
}
