// Roots for runtime-only tests: MarkFrameworkGlobals shades each entry, in order.
#pragma once

#include "runtime/collector.h"

#include <vector>

extern std::vector<gc_object*> testRoots;
