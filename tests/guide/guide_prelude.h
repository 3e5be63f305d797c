// Included before the guide's fragments when they are compiled: every header an application may
// use (the umbrella header alone), so that a fragment shows only the lines that matter. Nothing
// here but public headers: scripts/test_package compiles the fragments with an installed engine.
#pragma once

#include <hurlbane/hurlbane.h>

#include <cmath>
#include <cstdio>
