// Included before the guide's fragments when they are compiled: every header an application may
// use, so that a fragment shows only the lines that matter.
#pragma once

#include "framework/app.h"
#include "framework/app_files.h"
#include "framework/app_quit.h"
#include "framework/audio.h"
#include "framework/font.h"
#include "framework/graphics_context.h"
#include "framework/image.h"
#include "framework/input.h"
#include "framework/keys.h"
#include "framework/list.h"
#include "framework/shapes.h"
#include "framework/text.h"
#include "runtime/array.h"
#include "runtime/object.h"
#include "runtime/runtime_error.h"
#include "runtime/string.h"

#include <cmath>
#include <cstdio>
